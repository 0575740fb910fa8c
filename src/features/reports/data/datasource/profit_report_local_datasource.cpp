#include "features/reports/data/datasource/profit_report_local_datasource.h"

#include "core/database/database_service.h"
#include "core/utils/strict_row.h"
#include "features/reports/data/datasource/report_sql.h"

#include <SQLiteCpp/Database.h>

namespace reports {

namespace {

// As in the sales report: looked up per filtered sale.
const QString kSaleCost = QStringLiteral(
    "(SELECT SUM(si.quantity * COALESCE(si.cost_price_at_sale, p.cost_price)) FROM sale_items si "
    "JOIN products p ON p.id = si.product_id WHERE si.sale_id = s.id)");

QString sortColumn(const std::optional<QString>& key) {
    if (key == QStringLiteral("cost")) return QStringLiteral("cost");
    if (key == QStringLiteral("profit")) return QStringLiteral("profit");
    return QStringLiteral("revenue");
}

double margin(double profit, double revenue) { return revenue == 0 ? 0.0 : profit / revenue * 100.0; }

}  // namespace

ProfitReportLocalDataSource::ProfitReportLocalDataSource(std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)) {}

SqlFragment ProfitReportLocalDataSource::whereClause(const ReportFilterState& filters) {
    return ReportQueryHelpers::combine({
        ReportQueryHelpers::dateRangeWhere(QStringLiteral("s.created_at"), filters.dateRange.startIso(),
                                           filters.dateRange.endIso()),
        ReportQueryHelpers::likeWhere(QStringLiteral("s.id"), filters.searchQuery),
        ReportQueryHelpers::equalsWhere(QStringLiteral("s.status"), filters.extraValue(ReportExtraKeys::saleStatus)),
    });
}

SqlFragment ProfitReportLocalDataSource::summaryStatement(const SqlFragment& where) {
    return {QStringLiteral("SELECT COALESCE(SUM(s.subtotal), 0) AS revenue, COALESCE(SUM(s.discount_amount), 0) AS "
                           "discount, COALESCE(SUM(%1), 0) AS cost FROM sales s %2")
                .arg(kSaleCost, where.sql),
            where.args};
}

SqlFragment ProfitReportLocalDataSource::countStatement(const SqlFragment& where) {
    return {QStringLiteral("SELECT COUNT(*) AS total FROM sales s ") + where.sql, where.args};
}

SqlFragment ProfitReportLocalDataSource::rowsStatement(const SqlFragment& where, int page, bool ascending,
                                                       const std::optional<QString>& sortKey) {
    const QString direction = ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    if (sortColumn(sortKey) == QStringLiteral("revenue")) {
        // By revenue the page is known before any cost: only its twenty sales are costed.
        // Equal revenues keep the order the sales were stored in.
        return {QStringLiteral("SELECT s.id AS invoice_id, s.subtotal AS revenue, s.discount_amount AS discount, "
                               "COALESCE(%1, 0) AS cost, (s.subtotal - s.discount_amount - COALESCE(%1, 0)) AS profit "
                               "FROM (SELECT s.rowid AS at, s.* FROM sales s %2 ORDER BY s.subtotal %3, at "
                               "LIMIT ? OFFSET ?) s ORDER BY s.subtotal %3, s.at")
                    .arg(kSaleCost, where.sql, direction),
                ReportSql::pageArgs(where, page)};
    }
    return {QStringLiteral("SELECT * FROM (SELECT s.id AS invoice_id, s.subtotal AS revenue, s.discount_amount AS "
                           "discount, COALESCE(%1, 0) AS cost, (s.subtotal - s.discount_amount - COALESCE(%1, 0)) AS "
                           "profit FROM sales s %2) ORDER BY %3 %4 LIMIT ? OFFSET ?")
                .arg(kSaleCost, where.sql, sortColumn(sortKey), direction),
            ReportSql::pageArgs(where, page)};
}

QFuture<ProfitReportData> ProfitReportLocalDataSource::fetch(ReportFilterState filters, int page, bool ascending,
                                                              std::optional<QString> sortKey) {
    const SqlFragment where = whereClause(filters);
    return database_->run([where, page, ascending, sortKey](SQLite::Database& db) {
        ProfitReportData data;
        const SqlFragment summary = summaryStatement(where);
        const QVariantMap s = ReportSql::queryRow(db, summary.sql, summary.args);
        data.summary.revenue = ReportSql::numberOrZero(s, QStringLiteral("revenue"));
        data.summary.cost = ReportSql::numberOrZero(s, QStringLiteral("cost"));
        data.summary.profit =
            data.summary.revenue - ReportSql::numberOrZero(s, QStringLiteral("discount")) - data.summary.cost;
        data.summary.marginPercent = margin(data.summary.profit, data.summary.revenue);

        const SqlFragment count = countStatement(where);
        data.total = ReportSql::integerOrZero(ReportSql::queryRow(db, count.sql, count.args), QStringLiteral("total"));
        const SqlFragment rows = rowsStatement(where, page, ascending, sortKey);
        for (const QVariantMap& row : ReportSql::queryRows(db, rows.sql, rows.args)) {
            ProfitReportRow r;
            r.invoiceId = StrictRow::requiredText(row, QStringLiteral("invoice_id"));
            r.revenue = ReportSql::numberOrZero(row, QStringLiteral("revenue"));
            r.cost = ReportSql::numberOrZero(row, QStringLiteral("cost"));
            r.profit = r.revenue - ReportSql::numberOrZero(row, QStringLiteral("discount")) - r.cost;
            r.marginPercent = margin(r.profit, r.revenue);
            data.rows.append(r);
        }
        return data;
    });
}

}  // namespace reports
