#include "features/sale_history/presentation/widgets/sale_items_card.h"

#include "core/localization/localization.h"
#include "features/sale_history/presentation/sections/sale_items_table.h"

namespace sale_history {

SaleItemsCard::SaleItemsCard(const SaleModel& sale, QWidget* parent)
    : DesktopDetailCard(QStringLiteral("list"), trKey("sales.itemsLabel"),
                        {new SaleItemsTable(sale.items, sale.refundedItems)}, parent),
      table_(findChild<SaleItemsTable*>()) {}

}  // namespace sale_history
