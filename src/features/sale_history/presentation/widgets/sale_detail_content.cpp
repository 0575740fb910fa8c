#include "features/sale_history/presentation/widgets/sale_detail_content.h"

#include "core/localization/localization.h"
#include "features/pos/data/models/sale_number.h"
#include "features/sale_history/presentation/widgets/payment_summary_card.h"
#include "features/sale_history/presentation/widgets/sale_general_info_card.h"
#include "features/sale_history/presentation/widgets/sale_header_chips.h"
#include "features/sale_history/presentation/widgets/sale_items_card.h"
#include "features/sale_history/presentation/widgets/sale_refund_action.h"

namespace sale_history {

QList<QWidget*> SaleDetailContent::headerChips(const SaleModel& sale) { return SaleHeaderChips::build(sale); }

QList<QWidget*> SaleDetailContent::sections(const SaleModel& sale) {
    return {new SaleGeneralInfoCard(sale), new SaleItemsCard(sale), new PaymentSummaryCard(sale)};
}

DetailContent SaleDetailContent::content(const SaleModel& sale) {
    DetailContent content;
    content.icon = QStringLiteral("receipt_long");
    content.entityLabel = trKey("sales.detailsTitle");
    content.title = pos::saleNumber(sale.saleId, sale.number);
    content.headerChips = headerChips(sale);
    content.sections = sections(sale);
    if (QWidget* refusal = refundRefusalLabel(sale)) content.footerMeta << refusal;
    return content;
}

}  // namespace sale_history
