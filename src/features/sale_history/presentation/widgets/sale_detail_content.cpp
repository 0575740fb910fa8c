#include "features/sale_history/presentation/widgets/sale_detail_content.h"

#include "features/sale_history/presentation/cards/sale_general_info_card.h"
#include "features/sale_history/presentation/cards/sale_items_card.h"
#include "features/sale_history/presentation/widgets/payment_summary_card.h"
#include "features/sale_history/presentation/widgets/sale_header_chips.h"

namespace SalesHistory {

QList<QWidget*> SaleDetailContent::headerChips(const SaleModel& sale) { return SaleHeaderChips::build(sale); }

QList<QWidget*> SaleDetailContent::sections(const SaleModel& sale) {
    return {new SaleGeneralInfoCard(sale), new SaleItemsCard(sale), new PaymentSummaryCard(sale)};
}

}  // namespace SalesHistory
