#pragma once

#include "features/product/domain/entities/product_ref.h"
#include "features/sale_history/data/models/sale_model.h"
#include "features/stock_receipts/data/models/stock_entry_model.h"

struct LowStockProductRef;
struct RecentSaleRef;
struct RecentStockEntryRef;

// The records a dashboard shortcut hands the home shell, in the form the screen that
// performs the shortcut reads.
namespace dashboard {
// Id, number, supplier, receipt date and lines (id, product, quantity, cost price) only.
StockEntryModel toStockEntryModel(const RecentStockEntryRef& entry);
// Every field but the note, with the lines in the dashboard's order.
SaleModel toSaleModel(const RecentSaleRef& sale);
// The product's id and name, without a SKU.
ProductRef toRestockProduct(const LowStockProductRef& product);
}  // namespace dashboard
