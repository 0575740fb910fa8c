#include "features/reports/data/datasources/low_stock_local_datasource.h"

#include "core/database/database_service.h"
#include "core/utils/strict_row.h"
#include "features/reports/data/datasources/latest_receipt_join.h"
#include "features/reports/data/datasources/report_sql.h"

#include <SQLiteCpp/Database.h>

namespace reports {

SqlFragment LowStockLocalDatasource::whereClause(const ReportFilterState& filters, bool indexed) {
    return ReportQueryHelpers::combine({
        // Below zero: sold beyond the stock (tills selling offline at once), for a count or a receipt.
        SqlFragment{QStringLiteral("(p.current_stock < 0 OR (p.current_stock > 0 AND p.current_stock <= p.min_stock))"),
                    {}},
        ReportQueryHelpers::productTextSearch(filters.searchQuery, indexed),
        supplierWhere(filters.extraValue(ReportExtraKeys::supplierId)),
    });
}

// The statements over the filter clause and how their answers read.
namespace low_stock_sql {

// The count is the report's figure and its number of rows alike: one pass over the
// catalogue instead of two.
SqlFragment summaryStatement(const SqlFragment& where) {
    return {QStringLiteral("SELECT COUNT(*) AS low_stock_count, COUNT(*) AS total FROM products p %1 %2")
                .arg(latestReceiptJoinFor(where), where.sql),
            where.args};
}

SqlFragment rowsStatement(const SqlFragment& where, int page) {
    if (!filtersBySupplier(where)) {
        // The page first, then the latest receipt of its twenty products only.
        return {QStringLiteral("SELECT p.sku AS sku, p.name AS product_name, p.category_name AS category_name, "
                               "p.current_stock AS current_stock, p.min_stock AS min_stock, sup.company_name AS "
                               "supplier_name, last_entry.receipt_date AS last_entry_date FROM (SELECT p.id AS id, "
                               "p.sku AS sku, p.name AS name, c.name AS category_name, p.current_stock AS "
                               "current_stock, p.min_stock AS min_stock FROM products p JOIN categories c ON "
                               "c.id = p.category_id %1 ORDER BY p.current_stock ASC LIMIT ? OFFSET ?) p %2 "
                               "ORDER BY p.current_stock ASC")
                    .arg(where.sql, kLatestReceiptJoin),
                ReportSql::pageArgs(where, page)};
    }
    return {QStringLiteral("SELECT p.sku AS sku, p.name AS product_name, c.name AS category_name, p.current_stock AS "
                           "current_stock, p.min_stock AS min_stock, sup.company_name AS supplier_name, "
                           "last_entry.receipt_date AS last_entry_date FROM products p JOIN categories c ON "
                           "c.id = p.category_id %1 %2 ORDER BY p.current_stock ASC LIMIT ? OFFSET ?")
                .arg(kLatestReceiptJoin, where.sql),
            ReportSql::pageArgs(where, page)};
}

LowStockSummary readSummary(const QVariantMap& row) {
    LowStockSummary summary;
    summary.lowStockCount = ReportSql::integerOrZero(row, QStringLiteral("low_stock_count"));
    return summary;
}

LowStockRow readRow(const SqlRow::Columns& row) {
    LowStockRow r;
    StrictRow::optionalText(row, QStringLiteral("sku"));
    r.productName = StrictRow::requiredText(row, QStringLiteral("product_name"));
    r.categoryName = StrictRow::requiredText(row, QStringLiteral("category_name"));
    r.currentStock = ReportSql::numberOrZero(row, QStringLiteral("current_stock"));
    r.minStock = ReportSql::numberOrZero(row, QStringLiteral("min_stock"));
    r.supplierName = StrictRow::optionalText(row, QStringLiteral("supplier_name"));
    r.lastEntryDate = ReportSql::optionalTime(row, QStringLiteral("last_entry_date"));
    return r;
}

}  // namespace low_stock_sql

const LowStockLocalDatasource::Queries& LowStockLocalDatasource::queries() {
    static const Queries all{&whereClause,
                             &low_stock_sql::summaryStatement,
                             nullptr,
                             &low_stock_sql::rowsStatement,
                             &low_stock_sql::readSummary,
                             &low_stock_sql::readRow};
    return all;
}

LowStockLocalDatasource::LowStockLocalDatasource(std::shared_ptr<DatabaseService> database)
    : PagedReportDatasource(std::move(database), queries()) {}

QFuture<ReportOptions> LowStockLocalDatasource::fetchSupplierOptions() { return fetchSupplierOptionsFrom(*database_); }

QFuture<ReportOptions> fetchSupplierOptionsFrom(DatabaseService& database) {
    return database.run([](SQLite::Database& db) {
        ReportOptions options;
        const QString suppliers =
            QStringLiteral("SELECT id AS id, company_name AS name FROM suppliers ORDER BY company_name ASC");
        ReportSql::forEachRow(db, suppliers, {}, [&options](const SqlRow::Columns& row) {
            options.append(ReportOption{row.value(QStringLiteral("id")).toString(),
                                        StrictRow::requiredText(row, QStringLiteral("name"))});
        });
        return options;
    });
}

}  // namespace reports
