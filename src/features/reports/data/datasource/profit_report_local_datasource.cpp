#include "features/reports/data/datasource/profit_report_local_datasource.h"

#include "core/database/database_service.h"
#include "core/utils/sales_figures.h"
#include "core/utils/strict_row.h"
#include "features/reports/data/datasource/report_sql.h"
#include "features/reports/data/datasource/sales_day_figures.h"

#include <SQLiteCpp/Database.h>

namespace reports {

namespace {

QString sortColumn(const std::optional<QString>& key) {
    if (key == QStringLiteral("cost")) return QStringLiteral("cost");
    if (key == QStringLiteral("profit")) return QStringLiteral("profit");
    return QStringLiteral("revenue");
}

// No margin on no revenue (a discount as large as the sale leaves none).
double margin(double profit, double revenue) { return revenue <= 0 ? 0.0 : profit / revenue * 100.0; }

}  // namespace

ProfitReportLocalDataSource::ProfitReportLocalDataSource(std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)) {}

SqlFragment ProfitReportLocalDataSource::whereClause(const ReportFilterState& filters, bool indexed) {
    return ReportQueryHelpers::combine({
        ReportQueryHelpers::dateRangeWhere(QStringLiteral("s.created_at"), filters.dateRange.startIso(),
                                           filters.dateRange.endIso()),
        ReportQueryHelpers::saleIdSearch(filters.searchQuery, indexed),
        // Every invoice listed counts in the figures.
        ReportQueryHelpers::equalsWhere(QStringLiteral("s.status"),
                                        SalesDayFigures::figuresStatus(filters.extraValue(ReportExtraKeys::saleStatus))),
    });
}

namespace {

SalesDayFigures::Query dayQuery(const ReportFilterState& filters, bool keptDays, bool mostSalesMatch) {
    return {filters.dateRange.startIso(),
            filters.dateRange.endIso(),
            filters.searchQuery,
            SalesDayFigures::figuresStatus(filters.extraValue(ReportExtraKeys::saleStatus)),
            std::nullopt,
            keptDays,
            mostSalesMatch};
}

}  // namespace

std::optional<SqlFragment> ProfitReportLocalDataSource::shareStatement(const ReportFilterState& filters) {
    return SalesDayFigures::shareStatement(dayQuery(filters, true, false));
}

SqlFragment ProfitReportLocalDataSource::summaryStatement(const ReportFilterState& filters, bool keptDays,
                                                          bool mostSalesMatch) {
    const SqlFragment days = SalesDayFigures::statement(dayQuery(filters, keptDays, mostSalesMatch));
    return {QStringLiteral("SELECT COALESCE(SUM(orders), 0) AS orders, COALESCE(SUM(revenue), 0) AS revenue, "
                           "COALESCE(SUM(discount), 0) AS discount, COALESCE(SUM(cost), 0) AS cost FROM (%1)")
                .arg(days.sql),
            days.args};
}

SqlFragment ProfitReportLocalDataSource::rowsStatement(const SqlFragment& where, int page, bool ascending,
                                                       const std::optional<QString>& sortKey, bool kept) {
    const QString saleCost = SalesDayFigures::saleCost(kept);
    const QString direction = ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    // Revenue is net of discount, before tax.
    const QString revenue = QString::fromLatin1(SalesFigures::kSaleRevenue);
    if (sortColumn(sortKey) == QStringLiteral("revenue")) {
        // By revenue the page is known before any cost: only its twenty sales are costed.
        // Equal revenues keep the order the sales were stored in.
        return {QStringLiteral("SELECT s.id AS invoice_id, %4 AS revenue, COALESCE(%1, 0) AS cost, "
                               "(%4 - COALESCE(%1, 0)) AS profit "
                               "FROM (SELECT s.rowid AS at, s.* FROM sales s %2 ORDER BY %4 %3, at "
                               "LIMIT ? OFFSET ?) s ORDER BY %4 %3, s.at")
                    .arg(saleCost, where.sql, direction, revenue),
                ReportSql::pageArgs(where, page)};
    }
    return {QStringLiteral("SELECT * FROM (SELECT s.id AS invoice_id, %5 AS revenue, COALESCE(%1, 0) AS cost, "
                           "(%5 - COALESCE(%1, 0)) AS profit FROM sales s %2) ORDER BY %3 %4 LIMIT ? OFFSET ?")
                .arg(saleCost, where.sql, sortColumn(sortKey), direction, revenue),
            ReportSql::pageArgs(where, page)};
}

QFuture<ProfitReportData> ProfitReportLocalDataSource::fetch(ReportFilterState filters, int page, bool ascending,
                                                              std::optional<QString> sortKey) {
    const SqlFragment indexed = whereClause(filters);
    const SqlFragment plain = whereClause(filters, false);
    const SqlFragment kept = summaryStatement(filters);
    const SqlFragment keptMost = summaryStatement(filters, true, true);
    const SqlFragment fromSales = summaryStatement(filters, false);
    const auto share = shareStatement(filters);
    return database_->run([service = database_.get(), indexed, plain, kept, keptMost, fromSales, share, page,
                           ascending, sortKey](SQLite::Database& db) {
        ProfitReportData data;
        const bool usable = service->keptTotalsUsable();
        const SqlFragment& where = usable ? indexed : plain;
        const SqlFragment& summary = !usable ? fromSales : ReportSql::answersYes(db, share) ? keptMost : kept;
        const QVariantMap s = ReportSql::queryRow(db, summary.sql, summary.args);
        data.summary.revenue = ReportSql::numberOrZero(s, QStringLiteral("revenue")) -
                               ReportSql::numberOrZero(s, QStringLiteral("discount"));
        data.summary.cost = ReportSql::numberOrZero(s, QStringLiteral("cost"));
        data.summary.profit = data.summary.revenue - data.summary.cost;
        data.summary.marginPercent = margin(data.summary.profit, data.summary.revenue);

        // The summary counts the sales the count statement would.
        data.total = ReportSql::integerOrZero(s, QStringLiteral("orders"));
        const SqlFragment rows = rowsStatement(where, page, ascending, sortKey, usable);
        for (const QVariantMap& row : ReportSql::queryRows(db, rows.sql, rows.args)) {
            ProfitReportRow r;
            r.invoiceId = StrictRow::requiredText(row, QStringLiteral("invoice_id"));
            r.revenue = ReportSql::numberOrZero(row, QStringLiteral("revenue"));
            r.cost = ReportSql::numberOrZero(row, QStringLiteral("cost"));
            r.profit = r.revenue - r.cost;
            r.marginPercent = margin(r.profit, r.revenue);
            data.rows.append(r);
        }
        return data;
    });
}

}  // namespace reports
