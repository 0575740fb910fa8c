#include "features/reports/data/datasource/stock_adjustment_history_local_datasource.h"

#include "core/database/database_service.h"
#include "core/utils/strict_row.h"
#include "features/reports/data/datasource/report_sql.h"

#include <SQLiteCpp/Database.h>

namespace reports {

ReportsStockAdjustmentHistoryLocalDataSource::ReportsStockAdjustmentHistoryLocalDataSource(
    std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)) {}

SqlFragment ReportsStockAdjustmentHistoryLocalDataSource::whereClause(const ReportFilterState& filters) {
    return ReportQueryHelpers::combine({
        ReportQueryHelpers::dateRangeWhere(QStringLiteral("sa.created_at"), filters.dateRange.startIso(),
                                           filters.dateRange.endIso()),
        ReportQueryHelpers::likeWhere(QStringLiteral("sa.id"), filters.searchQuery),
    });
}

SqlFragment ReportsStockAdjustmentHistoryLocalDataSource::summaryStatement(const SqlFragment& where) {
    return {QStringLiteral("SELECT COUNT(*) AS adjustments, COALESCE(SUM(sa.total_inventory_value_change), 0) AS "
                           "value_impact FROM stock_adjustments sa ") +
                where.sql,
            where.args};
}

SqlFragment ReportsStockAdjustmentHistoryLocalDataSource::countStatement(const SqlFragment& where) {
    return {QStringLiteral("SELECT COUNT(*) AS total FROM stock_adjustments sa ") + where.sql, where.args};
}

SqlFragment ReportsStockAdjustmentHistoryLocalDataSource::rowsStatement(const SqlFragment& where, int page) {
    return {QStringLiteral("SELECT sa.id AS adjustment_id, sa.reason AS reason, sa.total_items AS items, "
                           "sa.total_inventory_value_change AS value_impact, sa.created_by AS created_by, "
                           "sa.status AS status, sa.created_at AS created_at FROM stock_adjustments sa ") +
                where.sql + QStringLiteral(" ORDER BY sa.created_at DESC LIMIT ? OFFSET ?"),
            ReportSql::pageArgs(where, page)};
}

QFuture<StockAdjustmentHistoryData> ReportsStockAdjustmentHistoryLocalDataSource::fetch(ReportFilterState filters,
                                                                                         int page) {
    const SqlFragment where = whereClause(filters);
    return database_->run([where, page](SQLite::Database& db) {
        StockAdjustmentHistoryData data;
        const SqlFragment summary = summaryStatement(where);
        const QVariantMap s = ReportSql::queryRow(db, summary.sql, summary.args);
        data.summary.adjustments = ReportSql::integerOrZero(s, QStringLiteral("adjustments"));
        data.summary.valueImpact = ReportSql::numberOrZero(s, QStringLiteral("value_impact"));

        const SqlFragment count = countStatement(where);
        data.total = ReportSql::integerOrZero(ReportSql::queryRow(db, count.sql, count.args), QStringLiteral("total"));
        const SqlFragment rows = rowsStatement(where, page);
        for (const QVariantMap& row : ReportSql::queryRows(db, rows.sql, rows.args)) {
            StockAdjustmentHistoryRow r;
            r.adjustmentId = StrictRow::requiredText(row, QStringLiteral("adjustment_id"));
            r.reason = ReportSql::textOrEmpty(row, QStringLiteral("reason"));
            r.items = ReportSql::integerOrZero(row, QStringLiteral("items"));
            r.valueImpact = ReportSql::numberOrZero(row, QStringLiteral("value_impact"));
            r.createdBy = ReportSql::textOrEmpty(row, QStringLiteral("created_by"));
            r.status = ReportSql::textOrEmpty(row, QStringLiteral("status"));
            r.createdAt = StrictRow::requiredTime(row, QStringLiteral("created_at"));
            data.rows.append(r);
        }
        return data;
    });
}

}  // namespace reports
