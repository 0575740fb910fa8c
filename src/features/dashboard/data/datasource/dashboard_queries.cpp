/*
 * Reads the dashboard's figures and lists from a SQLite database. Each query function prepares its
 * statement, steps through the rows and returns plain values, keeping nothing between calls. Most
 * rows pass through a map keyed by column name, so the aliases in the SQL must match the names
 * read later. The two joined lists share grouped(), which folds repeated header columns back into
 * one header with its lines, while the top sellers are added up in memory by ProductSums before
 * the products are looked up.
 */
#include "features/dashboard/data/datasource/dashboard_queries.h"

#include "core/utils/sql_row.h"
#include "core/utils/strict_row.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <memory>
#include <string>
#include <vector>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace Dashboard::DashboardQueries {

namespace {

// A date range on the stored text finds the same sales as DATE(updated_at) = day, and
// one grouped pass answers all seven days.
const char* const kWeekFigures =
    "SELECT substr(updated_at, 1, 10) AS day, count(*) AS total_orders, "
    "COALESCE(SUM(subtotal - discount_amount), 0) AS total_revenue "
    "FROM sales WHERE updated_at >= ? AND updated_at < ? GROUP BY day";

// Stock equal to the minimum already counts as low: 5 in stock with a minimum of 5 adds one. SUM
// over no rows is NULL; the low-stock sum turns that into 0 here, the inventory value in
// catalogueFigures().
const char* const kCatalogueFigures =
    "SELECT count(*) AS total_products, "
    "COALESCE(SUM(CASE WHEN min_stock >= current_stock THEN 1 ELSE 0 END), 0) AS total_low_stock_products, "
    "sum(cost_price * current_stock) AS inventory_value FROM products";

const char* const kCategoryCount = "SELECT COUNT(*) as total_categories FROM categories;";

// The all-time sums per product are gathered in one pass over the lines (a GROUP BY on
// this table sorts a million rows, or visits them in index order at random); only the
// best five then meet their products.
const char* const kTopSellerLines = "SELECT product_id, quantity, total, cost_price_at_sale FROM sale_items";
const char* const kTopSellerProduct = "SELECT id, name, sku, cost_price FROM products WHERE id = ?";

// Uses the same condition as the low-stock count in kCatalogueFigures; change both together or the
// list and the count will disagree.
const char* const kLowStock =
    "SELECT id, name, current_stock, min_stock FROM products WHERE min_stock >= current_stock";

// The limit sits in the inner query so that it counts sales, not joined lines. The inner joins
// drop a sale without lines or known products, so fewer than ten can come back. Sales with an
// equal created_at may have their lines mixed, which grouped() handles by looking up the id.
const char* const kRecentSales =
    "SELECT s.id AS sale_id, s.total_items, s.total_quantity, s.total_amount, s.subtotal, s.discount_amount, "
    "s.tax_enabled, s.tax_percentage, s.tax_amount, s.note, s.payment_method, s.cashier_name, s.status, "
    "s.created_at, s.updated_at, si.id AS sale_item_id, si.product_id, si.quantity, si.selling_price, si.total, "
    "si.cost_price_at_sale, p.name, p.sku, p.barcode, p.image_url, p.selling_price AS product_price, "
    "p.cost_price AS product_cost_price "
    "FROM (SELECT * FROM sales WHERE status = 'completed' ORDER BY created_at DESC LIMIT 10) s "
    "INNER JOIN sale_items si ON si.sale_id = s.id "
    "INNER JOIN products p ON p.id = si.product_id "
    "ORDER BY s.created_at DESC, si.id";

// As with the sales, the limit counts entries before the joins. The outer order is needed because
// a join does not promise to keep the subquery's order.
const char* const kRecentStockEntries =
    "SELECT se.id AS stock_entry_id, se.supplier_id, se.receipt_date, se.note, se.total_items, se.total_quantity, "
    "se.total_cost, se.created_at, se.updated_at, sup.company_name, sei.id AS line_id, sei.product_id, "
    "sei.quantity, sei.cost_price, sei.total, p.name AS product_name, p.sku, p.barcode, p.image_url, p.unit_id, "
    "u.name AS unit_name "
    "FROM (SELECT * FROM stock_entries ORDER BY receipt_date DESC LIMIT 10) se "
    "INNER JOIN suppliers sup ON sup.id = se.supplier_id "
    "INNER JOIN stock_entry_items sei ON sei.stock_entry_id = se.id "
    "INNER JOIN products p ON p.id = sei.product_id "
    "INNER JOIN units u ON u.id = p.unit_id "
    "ORDER BY se.receipt_date DESC, se.id, sei.rowid";

// Goes through text, so a missing, NULL or non-whole value gives -1: "12" gives 12, "12.5" gives
// -1.
long long integerOf(const QVariantMap& row, const char* key) {
    bool ok = false;
    const long long value = row.value(QString::fromLatin1(key)).toString().toLongLong(&ok);
    return ok ? value : -1;
}

double doubleOf(const QVariantMap& row, const char* key) {
    bool ok = false;
    const double value = row.value(QString::fromLatin1(key)).toString().toDouble(&ok);
    return ok ? value : -1;
}

// Headers in the order of their first rows, each with its lines in row order.
template <typename Header, typename Line>
QList<Header> grouped(SQLite::Statement& query, const QString& idKey, QList<Line> Header::*lines) {
    // Rows with ids 7, 7, 3 give two headers, 7 with two lines and 3 with one. The hash stores
    // positions rather than pointers because the list may move its elements as it grows.
    QList<Header> headers;
    QHash<QString, qsizetype> positions;
    while (query.executeStep()) {
        const QVariantMap row = SqlRow::toMap(query);
        const QString id = StrictRow::requiredText(row, idKey);
        auto found = positions.constFind(id);
        if (found == positions.cend()) {
            // The size before the append is the index the new header is about to get.
            found = positions.insert(id, headers.size());
            headers.append(Header::fromMap(row));
        }
        (headers[*found].*lines).append(Line::fromMap(row));
    }
    return headers;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. For the top sellers it names the pass over the lines, not the lookup per product.
const QList<NamedStatement>& statements() {
    static const QList<NamedStatement> all{{"week figures", kWeekFigures},
                                           {"catalogue figures", kCatalogueFigures},
                                           {"category count", kCategoryCount},
                                           {"top sellers", kTopSellerLines},
                                           {"low stock", kLowStock},
                                           {"recent sales", kRecentSales},
                                           {"recent stock entries", kRecentStockEntries}};
    return all;
}

// Fixed-width year, month and day sort as text in date order, which the range in kWeekFigures
// relies on, and equal the first ten characters that query groups by.
QString dayText(QDate day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

WeekFigures weekFigures(SQLite::Database& db, QDate today) {
    // Covers today and the six days before it. If today is a Sunday, the range starts on Monday
    // and ends before the next Monday, so a sale late on Sunday still counts.
    const QDate first = today.addDays(-6);
    SQLite::Statement query(db, kWeekFigures);
    query.bind(1, dayText(first).toStdString());
    query.bind(2, dayText(today.addDays(1)).toStdString());
    QHash<QString, std::pair<double, double>> byDay;
    while (query.executeStep()) {
        const QVariantMap row = SqlRow::toMap(query);
        byDay.insert(row.value(QStringLiteral("day")).toString(),
                     {double(integerOf(row, "total_orders")), doubleOf(row, "total_revenue")});
    }
    WeekFigures week;
    // Grouping yields no row for a day without sales, so the days are walked here and gaps become
    // 0. Index 0 is the oldest day and index 6 is today.
    for (int i = 0; i < 7; ++i) {
        const auto figures = byDay.value(dayText(first.addDays(i)), {0.0, 0.0});
        week.orders.append(figures.first);
        week.revenue.append(figures.second);
    }
    return week;
}

CatalogueFigures catalogueFigures(SQLite::Database& db) {
    SQLite::Statement query(db, kCatalogueFigures);
    CatalogueFigures figures;
    if (query.executeStep()) {
        const QVariantMap row = SqlRow::toMap(query);
        figures.totalProducts = integerOf(row, "total_products");
        figures.lowStockProducts = integerOf(row, "total_low_stock_products");
        const QVariant value = row.value(QStringLiteral("inventory_value"));
        // The sum is NULL when there are no products, which means a value of 0; without this check
        // doubleOf() would report -1.
        figures.inventoryValue = StrictRow::isAbsent(value) ? 0 : doubleOf(row, "inventory_value");
    }
    return figures;
}

long long categoryCount(SQLite::Database& db) {
    SQLite::Statement query(db, kCategoryCount);
    return query.executeStep() ? integerOf(SqlRow::toMap(query), "total_categories") : -1;
}

namespace {

// Sums per product over the sale lines in an open-addressing table: a million lookups stay
// in a few small arrays instead of chasing one heap node per product.
class ProductSums {
public:
    struct Sums {
        std::string id;
        // Kept so that grow() need not hash the ids again and at() compares strings only when the
        // hashes agree.
        std::size_t hash = 0;
        double units = 0;
        double revenue = 0;
        double knownCost = 0;        // quantity times the cost at sale, where stored
        double unknownQuantity = 0;  // quantity of lines without a stored cost
    };

    // Finds the sums for an id or adds a zeroed entry. The reference holds only until the next
    // call, since adding an entry may move the vector's storage.
    Sums& at(std::string_view id) {
        // Keeps at least half the slots empty, so the probe below always reaches a free one. With
        // 1024 slots, 511 entries still fit, while a call with 512 present doubles the table.
        if ((entries_.size() + 1) * 2 > slots_.size()) grow();
        const std::size_t hash = std::hash<std::string_view>{}(id);
        // The mask stands in for a remainder and works only because the slot count is a power of
        // two.
        std::size_t slot = hash & (slots_.size() - 1);
        while (const std::uint32_t taken = slots_[slot]) {
            Sums& sums = entries_[taken - 1];
            if (sums.hash == hash && sums.id == id) return sums;
            // On a collision the next slot is tried, wrapping from the last to the first: 1023 is
            // followed by 0.
            slot = (slot + 1) & (slots_.size() - 1);
        }
        entries_.push_back(Sums{std::string(id), hash});
        // Slots store the entry's index plus one, so 0 can mean empty; the first entry is stored
        // as 1.
        slots_[slot] = static_cast<std::uint32_t>(entries_.size());
        return entries_.back();
    }
    // In order of first appearance.
    const std::vector<Sums>& entries() const { return entries_; }

private:
    void grow() {
        // Only the slots are rebuilt; the entries keep their places, and so their order of first
        // appearance. The new mask changes where each hash lands, so every entry is placed again.
        slots_.assign(std::max<std::size_t>(1024, slots_.size() * 2), 0);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            std::size_t slot = entries_[i].hash & (slots_.size() - 1);
            while (slots_[slot]) slot = (slot + 1) & (slots_.size() - 1);
            slots_[slot] = static_cast<std::uint32_t>(i + 1);
        }
    }

    std::vector<std::uint32_t> slots_;
    std::vector<Sums> entries_;
};

}  // namespace

QList<TopSellingProductRef> topSellingProducts(SQLite::Database& db) {
    ProductSums byProduct;
    // A million rows: read through the C API, without a column object per value.
    sqlite3_stmt* prepared = nullptr;
    int status = sqlite3_prepare_v2(db.getHandle(), kTopSellerLines, -1, &prepared, nullptr);
    // Takes ownership before the status check, so the statement is finalized on every way out,
    // including the exceptions.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(prepared, sqlite3_finalize);
    if (status != SQLITE_OK) throw SQLite::Exception(db.getHandle(), status);
    sqlite3_stmt* row = statement.get();
    while ((status = sqlite3_step(row)) == SQLITE_ROW) {
        // The text is fetched before its length because sqlite3_column_bytes() then measures that
        // same text form. The pointer lasts only until the next step, so at() copies the id when
        // it adds an entry.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        ProductSums::Sums& sums =
            byProduct.at(std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(row, 0))));
        const double quantity = sqlite3_column_double(row, 1);
        sums.units += quantity;
        sums.revenue += sqlite3_column_double(row, 2);
        // sqlite3_column_double() reads NULL as 0, which would count the line as pure profit, so
        // its quantity is set aside and priced later at the product's own cost.
        if (sqlite3_column_type(row, 3) == SQLITE_NULL) sums.unknownQuantity += quantity;
        else sums.knownCost += quantity * sqlite3_column_double(row, 3);
    }
    // The loop ends on errors too; only SQLITE_DONE means that every line was counted.
    if (status != SQLITE_DONE) throw SQLite::Exception(db.getHandle(), status);

    // Most units first; equal units keep the order in which the products first sold.
    std::vector<const ProductSums::Sums*> ranked;
    // Pointers spare copying the sums while sorting, but they point into byProduct, so nothing may
    // be added to it from here on.
    ranked.reserve(byProduct.entries().size());
    for (const ProductSums::Sums& sums : byProduct.entries()) ranked.push_back(&sums);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto* a, const auto* b) { return a->units > b->units; });

    QList<TopSellingProductRef> products;
    SQLite::Statement product(db, kTopSellerProduct);
    for (const ProductSums::Sums* sums : ranked) {
        // Counts products found, not ranks tried, so when a product is gone the next best one
        // takes its place.
        if (products.size() == 5) break;
        // SQLite refuses to bind a statement that has been stepped and not reset.
        product.reset();
        product.bind(1, sums->id);
        if (!product.executeStep()) continue;  // lines of a product that is gone
        QVariantMap row = SqlRow::toMap(product);
        // Removed from the row because it serves only the profit below; a NULL cost counts as 0.
        const QVariant costPrice = row.take(QStringLiteral("cost_price"));
        row.insert(QStringLiteral("units_sold"), sums->units);
        row.insert(QStringLiteral("revenue"), sums->revenue);
        // With revenue 100, three units at a stored cost of 10 and two without one at a present
        // cost of 12, the profit is 100 - (30 + 24) = 46.
        row.insert(QStringLiteral("profit"),
                   sums->revenue - (sums->knownCost + sums->unknownQuantity * costPrice.toDouble()));
        products.append(TopSellingProductRef::fromMap(row));
    }
    return products;
}

QList<LowStockProductRef> lowStockProducts(SQLite::Database& db) {
    SQLite::Statement query(db, kLowStock);
    QList<LowStockProductRef> products;
    while (query.executeStep()) products.append(LowStockProductRef::fromMap(SqlRow::toMap(query)));
    return products;
}

QList<RecentSaleRef> recentSales(SQLite::Database& db) {
    SQLite::Statement query(db, kRecentSales);
    return grouped<RecentSaleRef, RecentSaleItemRef>(query, QStringLiteral("sale_id"), &RecentSaleRef::items);
}

QList<RecentStockEntryRef> recentStockEntries(SQLite::Database& db) {
    SQLite::Statement query(db, kRecentStockEntries);
    return grouped<RecentStockEntryRef, RecentStockEntryLineRef>(query, QStringLiteral("stock_entry_id"),
                                                                 &RecentStockEntryRef::lines);
}

}  // namespace Dashboard::DashboardQueries
