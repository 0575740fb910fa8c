#include "features/reports/data/datasources/inventory_valuation_local_datasource.h"

#include "core/database/database_service.h"
#include "core/utils/strict_row.h"
#include "features/reports/data/datasources/report_sql.h"

#include <SQLiteCpp/Database.h>

namespace reports {

namespace {

QString sortColumn(const std::optional<QString>& key) {
    if (key == QStringLiteral("stock")) return QStringLiteral("current_stock");
    if (key == QStringLiteral("cost")) return QStringLiteral("cost_price");
    return QStringLiteral("value");
}

// Only a whole number selects a category; anything else leaves the filter off.
std::optional<SqlFragment> categoryWhere(const std::optional<QString>& value) {
    if (!value || value->trimmed().isEmpty()) return std::nullopt;
    bool ok = false;
    const qlonglong id = value->toLongLong(&ok);
    if (!ok) return std::nullopt;
    return SqlFragment{QStringLiteral("p.category_id = ?"), {QVariant::fromValue<qint64>(id)}};
}

StockStatus statusOf(double stock, double minStock) {
    if (stock == 0) return StockStatus::out;
    if (stock <= minStock) return StockStatus::low;
    return StockStatus::healthy;
}

InventoryValuationRow valuationRow(const SqlRow::Columns& row) {
    InventoryValuationRow r;
    r.sku = ReportSql::textOrEmpty(row, QStringLiteral("sku"));
    r.productName = StrictRow::requiredText(row, QStringLiteral("product_name"));
    StrictRow::requiredText(row, QStringLiteral("category_name"));
    r.currentStock = ReportSql::numberOrZero(row, QStringLiteral("current_stock"));
    r.costPrice = ReportSql::numberOrZero(row, QStringLiteral("cost_price"));
    r.value = ReportSql::numberOrZero(row, QStringLiteral("value"));
    r.status = statusOf(r.currentStock, ReportSql::numberOrZero(row, QStringLiteral("min_stock")));
    return r;
}

}  // namespace

InventoryValuationLocalDatasource::InventoryValuationLocalDatasource(std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)) {}

SqlFragment InventoryValuationLocalDatasource::whereClause(const ReportFilterState& filters, bool indexed) {
    return ReportQueryHelpers::combine({
        ReportQueryHelpers::productTextSearch(filters.searchQuery, indexed),
        categoryWhere(filters.extraValue(ReportExtraKeys::categoryId)),
    });
}

SqlFragment InventoryValuationLocalDatasource::summaryStatement(const SqlFragment& where) {
    return {QStringLiteral("SELECT COALESCE(SUM(p.current_stock * p.cost_price), 0) AS total_value, COUNT(*) AS "
                           "active_skus, SUM(CASE WHEN p.current_stock > 0 AND p.current_stock <= p.min_stock THEN 1 "
                           "ELSE 0 END) AS low_stock_count, SUM(CASE WHEN p.current_stock = 0 THEN 1 ELSE 0 END) AS "
                           "out_of_stock_count FROM products p ") +
                where.sql,
            where.args};
}

SqlFragment InventoryValuationLocalDatasource::breakdownStatement(const SqlFragment& where) {
    return {QStringLiteral("SELECT c.name AS category_name, COALESCE(SUM(p.current_stock * p.cost_price), 0) AS value "
                           "FROM products p JOIN categories c ON c.id = p.category_id %1 GROUP BY c.id "
                           "ORDER BY value DESC")
                .arg(where.sql),
            where.args};
}

SqlFragment InventoryValuationLocalDatasource::countStatement(const SqlFragment& where) {
    return {QStringLiteral("SELECT COUNT(*) AS total FROM products p ") + where.sql, where.args};
}

SqlFragment InventoryValuationLocalDatasource::rowsStatement(const SqlFragment& where, int page, bool ascending,
                                                             const std::optional<QString>& sortKey) {
    return {QStringLiteral("SELECT * FROM (SELECT p.sku AS sku, p.name AS product_name, c.name AS category_name, "
                           "p.current_stock AS current_stock, p.cost_price AS cost_price, p.min_stock AS min_stock, "
                           "(p.current_stock * p.cost_price) AS value FROM products p JOIN categories c ON "
                           "c.id = p.category_id %1) ORDER BY %2 %3 LIMIT ? OFFSET ?")
                .arg(where.sql, sortColumn(sortKey), ascending ? QStringLiteral("ASC") : QStringLiteral("DESC")),
            ReportSql::pageArgs(where, page)};
}

InventoryValuationLocalDatasource::Statements::Statements(const ReportFilterState& filters, bool keptTotals)
    : where_(whereClause(filters, keptTotals)) {}

SqlFragment InventoryValuationLocalDatasource::Statements::summary() const { return summaryStatement(where_); }

SqlFragment InventoryValuationLocalDatasource::Statements::breakdown() const { return breakdownStatement(where_); }

SqlFragment InventoryValuationLocalDatasource::Statements::count() const { return countStatement(where_); }

SqlFragment InventoryValuationLocalDatasource::Statements::rows(int page, bool ascending,
                                                                const std::optional<QString>& sortKey) const {
    return rowsStatement(where_, page, ascending, sortKey);
}

QFuture<InventoryValuationData> InventoryValuationLocalDatasource::fetch(ReportFilterState filters, int page,
                                                                         bool ascending,
                                                                         std::optional<QString> sortKey) {
    return database_->run(
        [service = database_.get(), filters = std::move(filters), page, ascending, sortKey](SQLite::Database&) {
            const Statements statements(filters, service->keptTotalsUsable());
            InventoryValuationData data;
            const SqlFragment summary = statements.summary();
            const QVariantMap s = ReportSql::queryRow(*service, summary.sql, summary.args);
            data.summary.totalValue = ReportSql::numberOrZero(s, QStringLiteral("total_value"));
            data.summary.activeSkus = ReportSql::integerOrZero(s, QStringLiteral("active_skus"));
            data.summary.lowStockCount = ReportSql::integerOrZero(s, QStringLiteral("low_stock_count"));
            data.summary.outOfStockCount = ReportSql::integerOrZero(s, QStringLiteral("out_of_stock_count"));

            const SqlFragment breakdown = statements.breakdown();
            ReportSql::forEachRow(*service, breakdown.sql, breakdown.args, [&](const SqlRow::Columns& row) {
                data.breakdown.append(CategoryValueSlice{StrictRow::requiredText(row, QStringLiteral("category_name")),
                                                         ReportSql::numberOrZero(row, QStringLiteral("value"))});
            });

            const SqlFragment count = statements.count();
            data.total =
                ReportSql::integerOrZero(ReportSql::queryRow(*service, count.sql, count.args), QStringLiteral("total"));
            const SqlFragment rows = statements.rows(page, ascending, sortKey);
            ReportSql::forEachRow(*service, rows.sql, rows.args,
                                  [&](const SqlRow::Columns& row) { data.rows.append(valuationRow(row)); });
            return data;
        });
}

QFuture<void> InventoryValuationLocalDatasource::forEachRow(ReportFilterState filters, bool ascending,
                                                            std::optional<QString> sortKey,
                                                            std::function<void(const InventoryValuationRow&)> onRow) {
    return database_->run([service = database_.get(), filters = std::move(filters), ascending, sortKey,
                           onRow = std::move(onRow)](SQLite::Database&) {
        const Statements statements(filters, service->keptTotalsUsable());
        const SqlFragment rows = ReportSql::everyRow(statements.rows(1, ascending, sortKey));
        ReportSql::forEachRow(*service, rows.sql, rows.args,
                              [&](const SqlRow::Columns& row) { onRow(valuationRow(row)); });
    });
}

QFuture<ReportOptions> InventoryValuationLocalDatasource::fetchCategoryOptions() {
    return database_->run([](SQLite::Database& db) {
        ReportOptions options;
        const QString categories = QStringLiteral("SELECT id AS id, name AS name FROM categories ORDER BY name ASC");
        ReportSql::forEachRow(db, categories, {}, [&options](const SqlRow::Columns& row) {
            options.append(ReportOption{row.value(QStringLiteral("id")).toString(),
                                        StrictRow::requiredText(row, QStringLiteral("name"))});
        });
        return options;
    });
}

}  // namespace reports
