#include "features/dashboard/data/datasources/dashboard_queries.h"

#include "core/database/raw_rows.h"
#include "core/utils/sales_figures.h"
#include "core/utils/sql_row.h"
#include "core/utils/strict_row.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace dashboard::DashboardQueries {

namespace {

// A sale counts on the day it was made (a refund later changes updated_at, not the day);
// a date range on the stored text uses the created_at index, and one grouped pass answers
// all seven days.
const char* const kWeekFigures =
    "SELECT substr(s.created_at, 1, 10) AS day, count(*) AS total_orders, "
    "COALESCE(SUM(" AMBREL_SALE_REVENUE "), 0) AS total_revenue "
    "FROM sales s WHERE s.created_at >= ? AND s.created_at < ? AND " AMBREL_COUNTED_SALE " GROUP BY day";

const char* const kCatalogueFigures =
    "SELECT count(*) AS total_products, "
    "COALESCE(SUM(CASE WHEN min_stock >= current_stock THEN 1 ELSE 0 END), 0) AS total_low_stock_products, "
    "sum(cost_price * current_stock) AS inventory_value FROM products";

// The same figures as the triggers on products keep them.
const char* const kKeptCatalogueFigures =
    "SELECT products AS total_products, low_stock AS total_low_stock_products, "
    "CASE WHEN products = 0 THEN NULL ELSE inventory_value END AS inventory_value FROM catalogue_totals WHERE id = 1";

const char* const kCategoryCount = "SELECT COUNT(*) as total_categories FROM categories;";

// All-time sums per product of the completed sales come from the totals the sale-line
// triggers keep; a line's cost is its own cost at sale, the product's current cost only for
// lines without one. A product whose every sale was refunded or cancelled has a row of
// zeros there and is left out. Equal units: the product that sold first comes first.
const char* const kTopSellers =
    "SELECT p.id AS id, p.name AS name, p.sku AS sku, t.units_sold AS units_sold, t.revenue AS revenue, "
    "t.revenue - (t.known_cost + t.unknown_quantity * p.cost_price) AS profit "
    "FROM product_sales_totals t INNER JOIN products p ON p.id = t.product_id "
    "WHERE t.units_sold > 0 ORDER BY t.units_sold DESC, t.first_line LIMIT 5";

// The same from the sale lines, for a file whose kept totals cannot be read.
const char* const kTopSellersFromLines =
    "SELECT p.id AS id, p.name AS name, p.sku AS sku, t.units_sold AS units_sold, t.revenue AS revenue, "
    "t.revenue - (t.known_cost + t.unknown_quantity * p.cost_price) AS profit "
    "FROM (SELECT si.product_id, SUM(si.quantity) AS units_sold, SUM(si.total) AS revenue, "
    "TOTAL(si.quantity * si.cost_price_at_sale) AS known_cost, "
    "TOTAL(CASE WHEN si.cost_price_at_sale IS NULL THEN si.quantity END) AS unknown_quantity, "
    "MIN(si.rowid) AS first_line "
    "FROM sale_items si INNER JOIN sales s ON s.id = si.sale_id WHERE " AMBREL_COUNTED_SALE
    " GROUP BY si.product_id) t INNER JOIN products p ON p.id = t.product_id "
    "WHERE t.units_sold > 0 ORDER BY t.units_sold DESC, t.first_line LIMIT 5";

// Through the partial index of these products, which gives them in the order of their ids.
const char* const kLowStock =
    "SELECT rowid, id, name, current_stock, min_stock FROM products WHERE min_stock >= current_stock";

const char* const kRecentSales =
    "SELECT s.id AS sale_id, s.number, s.total_items, s.total_quantity, s.total_amount, s.subtotal, s.discount_amount, "
    "s.tax_enabled, s.tax_percentage, s.tax_amount, s.note, s.payment_method, s.cashier_name, s.status, "
    "s.created_at, s.updated_at, si.id AS sale_item_id, si.product_id, si.quantity, si.selling_price, si.total, "
    "si.cost_price_at_sale, p.name, p.sku, p.barcode, p.image_url, p.selling_price AS product_price, "
    "p.cost_price AS product_cost_price "
    "FROM (SELECT * FROM sales WHERE status = 'completed' ORDER BY created_at DESC LIMIT 10) s "
    "INNER JOIN sale_items si ON si.sale_id = s.id "
    "INNER JOIN products p ON p.id = si.product_id "
    "ORDER BY s.created_at DESC, si.id";

const char* const kRecentStockEntries =
    "SELECT se.id AS stock_entry_id, se.number, se.supplier_id, se.receipt_date, se.note, se.total_items, se.total_quantity, "
    "se.total_cost, se.created_at, se.updated_at, sup.company_name, sei.id AS line_id, sei.product_id, "
    "sei.quantity, sei.cost_price, sei.total, p.name AS product_name, p.sku, p.barcode, p.image_url, p.unit_id, "
    "u.name AS unit_name "
    "FROM (SELECT * FROM stock_entries ORDER BY receipt_date DESC LIMIT 10) se "
    "INNER JOIN suppliers sup ON sup.id = se.supplier_id "
    "INNER JOIN stock_entry_items sei ON sei.stock_entry_id = se.id "
    "INNER JOIN products p ON p.id = sei.product_id "
    "INNER JOIN units u ON u.id = p.unit_id "
    "ORDER BY se.receipt_date DESC, se.id, sei.rowid";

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

// How many the kept totals count, as a size to reserve; 0 when they cannot be read.
qsizetype keptLowStockCount(SQLite::Database& db) {
    try {
        SQLite::Statement query(db, "SELECT low_stock FROM catalogue_totals WHERE id = 1");
        if (!query.executeStep()) return 0;
        return static_cast<qsizetype>(std::clamp<qint64>(query.getColumn(0).getInt64(), 0, 1 << 20));
    } catch (const SQLite::Exception&) {
        return 0;
    }
}

// Headers in the order of their first rows, each with its lines in row order.
template <typename Header, typename Line>
QList<Header> grouped(SQLite::Statement& query, const QString& idKey, QList<Line> Header::*lines) {
    QList<Header> headers;
    QHash<QString, qsizetype> positions;
    while (query.executeStep()) {
        const QVariantMap row = SqlRow::toMap(query);
        const QString id = StrictRow::requiredText(row, idKey);
        auto found = positions.constFind(id);
        if (found == positions.cend()) {
            found = positions.insert(id, headers.size());
            headers.append(Header::fromMap(row));
        }
        (headers[*found].*lines).append(Line::fromMap(row));
    }
    return headers;
}

}  // namespace

const QList<NamedStatement>& statements() {
    static const QList<NamedStatement> all{{"week figures", kWeekFigures},
                                           {"catalogue figures", kKeptCatalogueFigures},
                                           {"category count", kCategoryCount},
                                           {"top sellers", kTopSellers},
                                           {"low stock", kLowStock},
                                           {"recent sales", kRecentSales},
                                           {"recent stock entries", kRecentStockEntries}};
    return all;
}

QString dayText(QDate day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

WeekFigures weekFigures(SQLite::Database& db, QDate today) {
    const QDate first = SalesFigures::firstDay(SalesFigures::Period::last7Days, today);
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
    for (int i = 0; i < 7; ++i) {
        const auto figures = byDay.value(dayText(first.addDays(i)), {0.0, 0.0});
        week.orders.append(figures.first);
        week.revenue.append(figures.second);
    }
    return week;
}

const char* FigureStatements::catalogueFigures() const { return kept_ ? kKeptCatalogueFigures : kCatalogueFigures; }

const char* FigureStatements::topSellers() const { return kept_ ? kTopSellers : kTopSellersFromLines; }

CatalogueFigures catalogueFigures(SQLite::Database& db, const FigureStatements& statements) {
    SQLite::Statement query(db, statements.catalogueFigures());
    CatalogueFigures figures;
    if (query.executeStep()) {
        const QVariantMap row = SqlRow::toMap(query);
        figures.totalProducts = integerOf(row, "total_products");
        figures.lowStockProducts = integerOf(row, "total_low_stock_products");
        const QVariant value = row.value(QStringLiteral("inventory_value"));
        figures.inventoryValue = StrictRow::isAbsent(value) ? 0 : doubleOf(row, "inventory_value");
    }
    return figures;
}

long long categoryCount(SQLite::Database& db) {
    SQLite::Statement query(db, kCategoryCount);
    return query.executeStep() ? integerOf(SqlRow::toMap(query), "total_categories") : -1;
}

QList<TopSellingProductRef> topSellingProducts(SQLite::Database& db, const FigureStatements& statements) {
    SQLite::Statement query(db, statements.topSellers());
    QList<TopSellingProductRef> products;
    while (query.executeStep()) products.append(TopSellingProductRef::fromMap(SqlRow::toMap(query)));
    return products;
}

LowStockList lowStockProducts(SQLite::Database& db) {
    // A shop may list tens of thousands: read through the C API, as strictly as the row reader
    // reads, sized once from the kept count, and put in the order of the products' rows by
    // the builder, for less than SQLite's sorter costs.
    LowStockList::Builder list(keptLowStockCount(db));
    RawRows rows(db, kLowStock, {"rowid", "id", "name", "current_stock", "min_stock"}, "low stock row");
    while (rows.next())
        list.add(rows.integer(0), rows.utf8(1), rows.utf8(2), static_cast<qint64>(rows.number(3)),
                 static_cast<qint64>(rows.number(4)));
    return list.finish();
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

}  // namespace dashboard::DashboardQueries
