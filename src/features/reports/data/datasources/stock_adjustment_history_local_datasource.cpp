#include "features/reports/data/datasources/stock_adjustment_history_local_datasource.h"

#include "core/database/database_service.h"
#include "core/utils/strict_row.h"
#include "features/reports/data/datasources/report_sql.h"

#include <SQLiteCpp/Database.h>

namespace reports {

SqlFragment ReportsStockAdjustmentHistoryLocalDatasource::whereClause(const ReportFilterState& filters) {
    return ReportQueryHelpers::combine({
        ReportQueryHelpers::dateRangeWhere(QStringLiteral("sa.created_at"), filters.dateRange.startIso(),
                                           filters.dateRange.endIso()),
        ReportQueryHelpers::likeWhere(QStringLiteral("sa.id"), filters.searchQuery),
    });
}

// The statements over the filter clause and how their answers read.
namespace adjustments_sql {

SqlFragment summaryStatement(const SqlFragment& where) {
    return {QStringLiteral("SELECT COUNT(*) AS adjustments, COALESCE(SUM(sa.total_inventory_value_change), 0) AS "
                           "value_impact FROM stock_adjustments sa ") +
                where.sql,
            where.args};
}

SqlFragment countStatement(const SqlFragment& where) {
    return {QStringLiteral("SELECT COUNT(*) AS total FROM stock_adjustments sa ") + where.sql, where.args};
}

SqlFragment rowsStatement(const SqlFragment& where, int page) {
    return {QStringLiteral("SELECT sa.id AS adjustment_id, sa.reason AS reason, sa.total_items AS items, "
                           "sa.total_inventory_value_change AS value_impact, sa.created_by AS created_by, "
                           "sa.status AS status, sa.created_at AS created_at FROM stock_adjustments sa ") +
                where.sql + QStringLiteral(" ORDER BY sa.created_at DESC LIMIT ? OFFSET ?"),
            ReportSql::pageArgs(where, page)};
}

StockAdjustmentHistorySummary readSummary(const QVariantMap& s) {
    StockAdjustmentHistorySummary summary;
    summary.adjustments = ReportSql::integerOrZero(s, QStringLiteral("adjustments"));
    summary.valueImpact = ReportSql::numberOrZero(s, QStringLiteral("value_impact"));
    return summary;
}

StockAdjustmentHistoryRow readRow(const SqlRow::Columns& row) {
    StockAdjustmentHistoryRow r;
    r.adjustmentId = StrictRow::requiredText(row, QStringLiteral("adjustment_id"));
    r.reason = ReportSql::textOrEmpty(row, QStringLiteral("reason"));
    r.items = ReportSql::integerOrZero(row, QStringLiteral("items"));
    r.valueImpact = ReportSql::numberOrZero(row, QStringLiteral("value_impact"));
    r.createdBy = ReportSql::textOrEmpty(row, QStringLiteral("created_by"));
    r.status = ReportSql::textOrEmpty(row, QStringLiteral("status"));
    r.createdAt = StrictRow::requiredTime(row, QStringLiteral("created_at"));
    return r;
}

}  // namespace adjustments_sql

const ReportsStockAdjustmentHistoryLocalDatasource::Queries& ReportsStockAdjustmentHistoryLocalDatasource::queries() {
    // Its search reads adjustment ids, which no index holds.
    static const Queries all{[](const ReportFilterState& filters, bool) { return whereClause(filters); },
                             &adjustments_sql::summaryStatement,
                             &adjustments_sql::countStatement,
                             &adjustments_sql::rowsStatement,
                             &adjustments_sql::readSummary,
                             &adjustments_sql::readRow};
    return all;
}

ReportsStockAdjustmentHistoryLocalDatasource::ReportsStockAdjustmentHistoryLocalDatasource(
    std::shared_ptr<DatabaseService> database)
    : PagedReportDatasource(std::move(database), queries()) {}

}  // namespace reports
