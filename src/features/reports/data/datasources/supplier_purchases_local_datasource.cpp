#include "features/reports/data/datasources/supplier_purchases_local_datasource.h"

#include "core/database/database_service.h"
#include "core/utils/strict_row.h"
#include "features/reports/data/datasources/latest_receipt_join.h"
#include "features/reports/data/datasources/low_stock_local_datasource.h"
#include "features/reports/data/datasources/report_sql.h"

#include <SQLiteCpp/Database.h>

namespace reports {

namespace {

const QString kSource = QStringLiteral("FROM stock_entries se JOIN suppliers sup ON sup.id = se.supplier_id ");

}  // namespace

SqlFragment SupplierPurchasesLocalDatasource::whereClause(const ReportFilterState& filters) {
    return ReportQueryHelpers::combine({
        ReportQueryHelpers::dateRangeWhere(QStringLiteral("se.receipt_date"), filters.dateRange.startIso(),
                                           filters.dateRange.endIso()),
        ReportQueryHelpers::foldedLikeWhere(QStringLiteral("sup.company_name"), filters.searchQuery),
        supplierWhere(filters.extraValue(ReportExtraKeys::supplierId)),
    });
}

// The statements over the filter clause and how their answers read.
namespace purchases_sql {

SqlFragment summaryStatement(const SqlFragment& where) {
    return {QStringLiteral("SELECT COALESCE(SUM(se.total_cost), 0) AS purchase_cost, COUNT(*) AS orders, "
                           "COALESCE(SUM(se.total_items), 0) AS products ") +
                kSource + where.sql,
            where.args};
}

SqlFragment countStatement(const SqlFragment& where) {
    return {QStringLiteral("SELECT COUNT(DISTINCT sup.id) AS total ") + kSource + where.sql, where.args};
}

SqlFragment rowsStatement(const SqlFragment& where, int page) {
    return {QStringLiteral("SELECT sup.id AS supplier_id, sup.company_name AS supplier_name, COUNT(se.id) AS orders, "
                           "COALESCE(SUM(se.total_items), 0) AS items, COALESCE(SUM(se.total_cost), 0) AS total_cost, "
                           "MAX(se.receipt_date) AS last_purchase ") +
                kSource + where.sql + QStringLiteral(" GROUP BY sup.id ORDER BY total_cost DESC LIMIT ? OFFSET ?"),
            ReportSql::pageArgs(where, page)};
}

SupplierPurchasesSummary readSummary(const QVariantMap& s) {
    SupplierPurchasesSummary summary;
    summary.purchaseCost = ReportSql::numberOrZero(s, QStringLiteral("purchase_cost"));
    summary.orders = ReportSql::integerOrZero(s, QStringLiteral("orders"));
    summary.products = ReportSql::integerOrZero(s, QStringLiteral("products"));
    return summary;
}

SupplierPurchasesRow readRow(const SqlRow::Columns& row) {
    SupplierPurchasesRow r;
    StrictRow::requiredText(row, QStringLiteral("supplier_id"));
    r.supplierName = StrictRow::requiredText(row, QStringLiteral("supplier_name"));
    r.orders = ReportSql::integerOrZero(row, QStringLiteral("orders"));
    r.items = ReportSql::integerOrZero(row, QStringLiteral("items"));
    r.totalCost = ReportSql::numberOrZero(row, QStringLiteral("total_cost"));
    r.lastPurchase = ReportSql::optionalTime(row, QStringLiteral("last_purchase"));
    return r;
}

}  // namespace purchases_sql

const SupplierPurchasesLocalDatasource::Queries& SupplierPurchasesLocalDatasource::queries() {
    // Its search reads company names, which no index holds.
    static const Queries all{[](const ReportFilterState& filters, bool) { return whereClause(filters); },
                             &purchases_sql::summaryStatement,
                             &purchases_sql::countStatement,
                             &purchases_sql::rowsStatement,
                             &purchases_sql::readSummary,
                             &purchases_sql::readRow};
    return all;
}

SupplierPurchasesLocalDatasource::SupplierPurchasesLocalDatasource(std::shared_ptr<DatabaseService> database)
    : PagedReportDatasource(std::move(database), queries()) {}

QFuture<ReportOptions> SupplierPurchasesLocalDatasource::fetchSupplierOptions() {
    return fetchSupplierOptionsFrom(*database_);
}

}  // namespace reports
