#include "features/reports/data/datasources/out_of_stock_local_datasource.h"

#include "core/database/database_service.h"
#include "core/utils/strict_row.h"
#include "features/reports/data/datasources/latest_receipt_join.h"
#include "features/reports/data/datasources/low_stock_local_datasource.h"
#include "features/reports/data/datasources/report_sql.h"

#include <SQLiteCpp/Database.h>

namespace reports {

namespace {

OutOfStockRow outOfStockRow(const SqlRow::Columns& row, const QDateTime& now) {
    OutOfStockRow r;
    r.lastSale = ReportSql::optionalTime(row, QStringLiteral("last_sale"));
    r.productName = StrictRow::requiredText(row, QStringLiteral("product_name"));
    r.categoryName = StrictRow::requiredText(row, QStringLiteral("category_name"));
    r.supplierName = StrictRow::optionalText(row, QStringLiteral("supplier_name"));
    if (r.lastSale) r.daysOut = r.lastSale->msecsTo(now) / (24LL * 60 * 60 * 1000);
    return r;
}

}  // namespace

OutOfStockLocalDatasource::OutOfStockLocalDatasource(std::shared_ptr<DatabaseService> database, ReportClock clock)
    : database_(std::move(database)), clock_(std::move(clock)) {}

SqlFragment OutOfStockLocalDatasource::whereClause(const ReportFilterState& filters, bool indexed) {
    return ReportQueryHelpers::combine({
        SqlFragment{QStringLiteral("p.current_stock = 0"), {}},
        ReportQueryHelpers::productTextSearch(filters.searchQuery, indexed),
        supplierWhere(filters.extraValue(ReportExtraKeys::supplierId)),
    });
}

SqlFragment OutOfStockLocalDatasource::summaryStatement(const SqlFragment& where) {
    return {QStringLiteral("SELECT COUNT(*) AS out_of_stock_count FROM products p %1 %2")
                .arg(latestReceiptJoinFor(where), where.sql),
            where.args};
}

SqlFragment OutOfStockLocalDatasource::countStatement(const SqlFragment& where) {
    return {
        QStringLiteral("SELECT COUNT(*) AS total FROM products p %1 %2").arg(latestReceiptJoinFor(where), where.sql),
        where.args};
}

SqlFragment OutOfStockLocalDatasource::rowsStatement(const SqlFragment& where, int page, bool keptTotals) {
    // The last sale (of any status) comes from the per-product totals the sale triggers keep,
    // looked up only for the products that match.
    const QString lastSale =
        keptTotals ? QStringLiteral("(SELECT t.last_sold_at FROM product_sales_totals t WHERE t.product_id = p.id)")
                   : QStringLiteral("(SELECT MAX(s.created_at) FROM sale_items si JOIN sales s ON s.id = si.sale_id "
                                    "WHERE si.product_id = p.id)");
    if (!filtersBySupplier(where)) {
        // The page first, then the latest receipt of its twenty products only.
        return {QStringLiteral("SELECT p.sku AS sku, p.name AS product_name, p.category_name AS category_name, "
                               "sup.company_name AS supplier_name, p.last_sale AS last_sale FROM (SELECT p.id AS id, "
                               "p.sku AS sku, p.name AS name, c.name AS category_name, %3 AS "
                               "last_sale FROM products p JOIN categories c ON c.id = p.category_id %1 ORDER BY "
                               "last_sale ASC NULLS FIRST LIMIT ? OFFSET ?) p %2 ORDER BY p.last_sale ASC NULLS FIRST")
                    .arg(where.sql, kLatestReceiptJoin, lastSale),
                ReportSql::pageArgs(where, page)};
    }
    return {QStringLiteral("SELECT * FROM (SELECT p.sku AS sku, p.name AS product_name, c.name AS category_name, "
                           "sup.company_name AS supplier_name, %3 AS last_sale FROM products p "
                           "JOIN categories c ON c.id = p.category_id %1 %2) ORDER BY last_sale ASC NULLS FIRST "
                           "LIMIT ? OFFSET ?")
                .arg(kLatestReceiptJoin, where.sql, lastSale),
            ReportSql::pageArgs(where, page)};
}

OutOfStockLocalDatasource::Statements::Statements(const ReportFilterState& filters, bool keptTotals)
    : where_(whereClause(filters, keptTotals)), kept_(keptTotals) {}

SqlFragment OutOfStockLocalDatasource::Statements::summary() const { return summaryStatement(where_); }

SqlFragment OutOfStockLocalDatasource::Statements::count() const { return countStatement(where_); }

SqlFragment OutOfStockLocalDatasource::Statements::rows(int page) const { return rowsStatement(where_, page, kept_); }

QFuture<OutOfStockData> OutOfStockLocalDatasource::fetch(ReportFilterState filters, int page) {
    return database_->run(
        [service = database_.get(), filters = std::move(filters), page, clock = clock_](SQLite::Database&) {
            const Statements statements(filters, service->keptTotalsUsable());
            OutOfStockData data;
            const SqlFragment summary = statements.summary();
            data.summary.outOfStockCount = ReportSql::integerOrZero(
                ReportSql::queryRow(*service, summary.sql, summary.args), QStringLiteral("out_of_stock_count"));
            const SqlFragment count = statements.count();
            data.total =
                ReportSql::integerOrZero(ReportSql::queryRow(*service, count.sql, count.args), QStringLiteral("total"));
            const SqlFragment rows = statements.rows(page);
            const QDateTime now = reportNow(clock);
            ReportSql::forEachRow(*service, rows.sql, rows.args,
                                  [&](const SqlRow::Columns& row) { data.rows.append(outOfStockRow(row, now)); });
            return data;
        });
}

QFuture<void> OutOfStockLocalDatasource::forEachRow(ReportFilterState filters,
                                                    std::function<void(const OutOfStockRow&)> onRow) {
    return database_->run([service = database_.get(), filters = std::move(filters), clock = clock_,
                           onRow = std::move(onRow)](SQLite::Database&) {
        const SqlFragment rows = ReportSql::everyRow(Statements(filters, service->keptTotalsUsable()).rows(1));
        const QDateTime now = reportNow(clock);
        ReportSql::forEachRow(*service, rows.sql, rows.args,
                              [&](const SqlRow::Columns& row) { onRow(outOfStockRow(row, now)); });
    });
}

QFuture<ReportOptions> OutOfStockLocalDatasource::fetchSupplierOptions() {
    return fetchSupplierOptionsFrom(*database_);
}

}  // namespace reports
