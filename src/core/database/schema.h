#pragma once

#include <vector>

namespace Schema {
constexpr int kVersion = 15;

// The eighteen tables of a new file in creation order (the backup history index right
// after its table), then the seventeen indexes, then the sale payments table and its index
// (version 7), then the part refunds' two tables and their indexes (version 8), then the
// shifts' tables and their guards (version 9), then the till's tables (version 10), then
// the stock takes (version 11), then the purchase orders (version 12), then the closed
// shifts' guards (version 14), then the held carts (version 15).
const std::vector<const char*>& createStatements();
// Tables 13 to 18: the characteristics tables, as a new file has them.
const std::vector<const char*>& characteristicsTables();
// Indexes 14 to 17: the characteristics index group.
const std::vector<const char*>& characteristicsIndexes();
// The sale payments table and its index, added by version 7.
const std::vector<const char*>& salePayments();
// The part refunds of sales (sale_refunds) and the lines they gave back
// (sale_refund_items), with their indexes, added by version 8.
const std::vector<const char*>& saleRefunds();
// Why each refund was made (refund_id empty for a whole refund) and the credit note it
// issued, if any; created at every open, as the tax journal is.
const std::vector<const char*>& refundReasons();
// One till's sales in time order, for the pages and reports that show one till's sales;
// created at every open, as the refund reasons are.
const std::vector<const char*>& saleTillIndexes();
// The shifts, their cash movements, the sales and refunds made in them and their issued Z
// reports, with the triggers that keep a closed shift and its report as they were; added
// by version 9.
const std::vector<const char*>& shifts();
// Version 10: the till (its id, code and next numbers), the outbox of its events and the other
// tills' events applied here, the uids of categories and units.
const std::vector<const char*>& tillTables();
// The columns version 10 adds to older files: the uids, and each document's human number and till.
const std::vector<const char*>& tillColumns();
// A statement of an upgrade that runs only where the tables it reads and writes exist.
struct Backfill {
    std::vector<const char*> tables;
    const char* sql;
};
// Gives rows older than version 10 their uids and this till's numbers in creation order.
const std::vector<Backfill>& tillBackfill();
// The stock takes (stock_takes), their products (stock_take_lines), the stock changes made
// while one is open (stock_take_moves) with the trigger on products that records them, and
// their indexes, added by version 11.
const std::vector<const char*>& stockTakes();
// The purchase orders (purchase_orders), their lines (purchase_order_lines) and their
// indexes, added by version 12.
const std::vector<const char*>& purchaseOrders();
// The columns version 12 adds to older tables: the order a receipt received and the till's
// next order number.
const std::vector<const char*>& purchaseOrderColumns();
// The shop-wide settings version 13 adds to the settings row (the tax invoice's seller, the
// store's contact details, the receipt's texts, the decimals). NULL: not set in this file
// yet; a file made before kept them in the till's preferences, and the settings feature
// takes them from there once.
const std::vector<const char*>& shopSettingsColumns();
// The carts put aside at the counter (held_carts) and their lines (held_cart_lines), added
// by version 14.
const std::vector<const char*>& heldCarts();
// Indexes of version 12 on older tables.
const std::vector<const char*>& purchaseOrderIndexes();
// Version 14: the triggers that keep a closed shift's sales in it and in the file, and their
// payments as they were (a payment of a sale may still arrive from another till).
const std::vector<const char*>& closedShiftGuards();
// The backup history table and its index; an upgraded file gets them too, as the backup
// feature needs them on every live database.
const std::vector<const char*>& backupHistory();
// Each product's all-time sale totals and last sale time (product_sales_totals) with its
// index and the triggers on sale_items and sales that keep it; created at open on every
// file that has sale lines.
const std::vector<const char*>& productSalesTotals();
// Fills product_sales_totals from the sale lines already stored.
extern const char* const kFillProductSalesTotals;
// Each sale's line figures (sale_line_figures) with the triggers on sale_items that keep
// them, and the index of the lines without a cost at sale; created at open like the
// product totals.
const std::vector<const char*>& saleLineFigures();
// Fills sale_line_figures from the sale lines already stored.
extern const char* const kFillSaleLineFigures;
// Each sale's revenue and line costs as the profit report lists them (sale_profit_figures)
// with the triggers on sales and sale_items that keep them; created at open like the others.
const std::vector<const char*>& saleProfitFigures();
// Fills sale_profit_figures from the sales and lines already stored.
extern const char* const kFillSaleProfitFigures;
// Each day's sales by status and payment method (sales_day_totals, sales_day_uncosted)
// with the triggers on sales and sale_items that keep them; created at open like the
// product totals.
const std::vector<const char*>& salesDayTotals();
// Fills both from the sales already stored.
const std::vector<const char*>& fillSalesDayTotals();
// Each day's received and adjusted stock (stock_day_totals) with the triggers on the
// receipts, the adjustments and their lines that keep it; created at open like the others.
const std::vector<const char*>& stockDayTotals();
// Fills it from the receipts and adjustments already stored.
const std::vector<const char*>& fillStockDayTotals();
// The substring indexes of the sales' ids (sale_search) and the products' names and SKUs
// (product_search), keyed by rowid, with the triggers that keep them; created at open like
// the totals and kept as one set with them.
const std::vector<const char*>& searchIndexes();
// Fills both from the rows already stored.
const std::vector<const char*>& fillSearchIndexes();
// The two index tables above.
const std::vector<const char*>& searchIndexTables();
// Each product's sold, received and adjusted units of each day (product_day_movements),
// with the triggers on the sales, receipts, adjustments and their lines that keep them;
// created at open like the others.
const std::vector<const char*>& productDayMovements();
// Fills product_day_movements from the lines already stored.
const std::vector<const char*>& fillProductDayMovements();
// Each sale's figures and its lines' product names as the sales history's search reads
// them (sale_history_rows), with the triggers on sales, sale_items and products that keep
// them; created at open like the others.
const std::vector<const char*>& saleHistoryRows();
// Fills sale_history_rows from the sales, lines and products already stored.
extern const char* const kFillSaleHistoryRows;
// The dashboard's catalogue figures (catalogue_totals) with the triggers on products that
// keep them; created at open like the others.
const std::vector<const char*>& catalogueTotals();
// Fills catalogue_totals from the products already stored.
extern const char* const kFillCatalogueTotals;
// The names of the indexes of the set that sit on tables outside it.
const std::vector<const char*>& keptIndexes();
// Indexes an older set made that this one no longer has: dropped with the set's rebuild.
const std::vector<const char*>& retiredIndexes();
// The tables of kept totals above, in the order they are created.
const std::vector<const char*>& keptTotalsTables();
}  // namespace Schema
