#include "features/reports/data/datasources/profit_report_local_datasource.h"

#include "core/database/database_service.h"
#include "core/utils/sales_figures.h"
#include "core/utils/strict_row.h"
#include "features/reports/data/datasources/report_sql.h"
#include "features/reports/data/datasources/sales_day_figures.h"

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

ProfitReportRow readRow(const SqlRow::Columns& row) {
    ProfitReportRow r;
    r.invoiceId = StrictRow::requiredText(row, QStringLiteral("invoice_id"));
    r.invoiceNumber = StrictRow::optionalText(row, QStringLiteral("invoice_number")).value_or(QString());
    r.revenue = ReportSql::numberOrZero(row, QStringLiteral("revenue"));
    r.cost = ReportSql::numberOrZero(row, QStringLiteral("cost"));
    r.profit = r.revenue - r.cost;
    r.marginPercent = margin(r.profit, r.revenue);
    return r;
}

}  // namespace

ProfitReportLocalDatasource::ProfitReportLocalDatasource(std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)) {}

SqlFragment ProfitReportLocalDatasource::whereClause(const ReportFilterState& filters, bool indexed, bool wideRange,
                                                     bool keptFigures) {
    // Over most of the history a scan of the sales beats visiting them through the time index.
    const QString time = wideRange ? QStringLiteral("+s.created_at") : QStringLiteral("s.created_at");
    // The kept profit figures hold no till: it is read from the sale.
    const QString till =
        keptFigures ? QStringLiteral("(SELECT till_id FROM sales WHERE sales.id = s.id)") : QStringLiteral("s.till_id");
    return ReportQueryHelpers::combine({
        ReportQueryHelpers::dateRangeWhere(time, filters.dateRange.startIso(), filters.dateRange.endIso()),
        ReportQueryHelpers::saleIdSearch(filters.searchQuery, indexed),
        // Every invoice listed counts in the figures.
        ReportQueryHelpers::equalsWhere(QStringLiteral("s.status"), SalesDayFigures::figuresStatus(filters.extraValue(
                                                                        ReportExtraKeys::saleStatus))),
        ReportQueryHelpers::originWhere(filters.origin(), till),
    });
}

namespace {

SalesDayFigures::Query dayQuery(const ReportFilterState& filters, bool keptDays, bool mostSalesMatch) {
    return SalesDayFigures::queryOf(filters, keptDays, mostSalesMatch, false);
}

}  // namespace

std::optional<SqlFragment> ProfitReportLocalDatasource::shareStatement(const ReportFilterState& filters) {
    return SalesDayFigures::shareStatement(dayQuery(filters, true, false));
}

SqlFragment ProfitReportLocalDatasource::summaryStatement(const ReportFilterState& filters, bool keptDays,
                                                          bool mostSalesMatch) {
    const SqlFragment days = SalesDayFigures::statement(dayQuery(filters, keptDays, mostSalesMatch));
    return {QStringLiteral("SELECT COALESCE(SUM(orders), 0) AS orders, COALESCE(SUM(total), 0) AS total, "
                           "COALESCE(SUM(tax), 0) AS tax, COALESCE(SUM(cost), 0) AS cost FROM (%1)")
                .arg(days.sql),
            days.args};
}

std::optional<SqlFragment> ProfitReportLocalDatasource::wideRangeStatement(const ReportFilterState& filters) {
    return SalesDayFigures::wideRangeStatement(filters.dateRange.startIso(), filters.dateRange.endIso());
}

SqlFragment ProfitReportLocalDatasource::rowsStatement(const ReportFilterState& filters, int page, bool ascending,
                                                       const std::optional<QString>& sortKey, bool kept,
                                                       bool wideRange) {
    const QString direction = ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    // Revenue is net of discount and of VAT (SalesFigures).
    const QString revenue = QString::fromLatin1(SalesFigures::kSaleRevenue);
    const QString column = sortColumn(sortKey);
    if (column == QStringLiteral("revenue")) {
        // By revenue the page is known before any cost: only its twenty sales are costed.
        // Equal revenues keep the order the sales were stored in.
        const SqlFragment where = whereClause(filters, kept, wideRange);
        return {QStringLiteral("SELECT s.id AS invoice_id, s.number AS invoice_number, %4 AS revenue, "
                               "COALESCE(%1, 0) AS cost, "
                               "(%4 - COALESCE(%1, 0)) AS profit "
                               "FROM (SELECT s.rowid AS at, s.* FROM sales s %2 ORDER BY %4 %3, at "
                               "LIMIT ? OFFSET ?) s ORDER BY %4 %3, s.at")
                    .arg(SalesDayFigures::saleCost(kept), where.sql, direction, revenue),
                ReportSql::pageArgs(where, page)};
    }
    // By cost or profit every matching sale is costed. The kept profit figures hold what the
    // page needs in one narrow table, read whole (the search there is LIKE on the id alone);
    // only the sales with lines without a cost at sale look their lines up. Equal costs or
    // profits go by invoice.
    const SqlFragment where = whereClause(filters, false, wideRange, kept);
    const QString rows =
        kept ? QStringLiteral("SELECT s.id AS invoice_id, s.revenue AS revenue, s.known_cost + CASE WHEN "
                              "s.uncosted_lines > 0 THEN (SELECT TOTAL(si.quantity * p.cost_price) FROM sale_items si "
                              "JOIN products p ON p.id = si.product_id WHERE si.sale_id = s.id AND "
                              "si.cost_price_at_sale IS NULL) ELSE 0 END AS cost FROM sale_profit_figures s %1")
                   .arg(where.sql)
             : QStringLiteral("SELECT s.id AS invoice_id, %1 AS revenue, COALESCE(%2, 0) AS cost FROM sales s %3")
                   .arg(revenue, SalesDayFigures::saleCost(false), where.sql);
    // The page's numbers are read for its rows alone, after the order and the limit.
    return {QStringLiteral("SELECT p.invoice_id AS invoice_id, n.number AS invoice_number, p.revenue AS revenue, "
                           "p.cost AS cost, p.profit AS profit FROM "
                           "(SELECT invoice_id, revenue, cost, revenue - cost AS profit FROM (%1) "
                           "ORDER BY %2 %3, invoice_id LIMIT ? OFFSET ?) p LEFT JOIN sales n ON n.id = p.invoice_id "
                           "ORDER BY p.%2 %3, p.invoice_id")
                .arg(rows, column, direction),
            ReportSql::pageArgs(where, page)};
}

ProfitReportLocalDatasource::Statements::Statements(ReportFilterState filters, bool keptTotals)
    : filters_(std::move(filters)), kept_(keptTotals) {}

std::optional<SqlFragment> ProfitReportLocalDatasource::Statements::share() const {
    if (!kept_) return std::nullopt;
    return shareStatement(filters_);
}

std::optional<SqlFragment> ProfitReportLocalDatasource::Statements::wideRange() const {
    if (!kept_) return std::nullopt;
    return wideRangeStatement(filters_);
}

SqlFragment ProfitReportLocalDatasource::Statements::summary(bool mostSalesMatch) const {
    return summaryStatement(filters_, kept_, mostSalesMatch);
}

SqlFragment ProfitReportLocalDatasource::Statements::rows(int page, bool ascending,
                                                          const std::optional<QString>& sortKey, bool wideRange) const {
    return rowsStatement(filters_, page, ascending, sortKey, kept_, wideRange);
}

QFuture<ProfitReportData> ProfitReportLocalDatasource::fetch(ReportFilterState filters, int page, bool ascending,
                                                             std::optional<QString> sortKey) {
    return database_->run(
        [service = database_.get(), filters = std::move(filters), page, ascending, sortKey](SQLite::Database&) {
            const Statements statements(filters, service->keptTotalsUsable());
            ProfitReportData data;
            const SqlFragment summary = statements.summary(ReportSql::answersYes(*service, statements.share()));
            const QVariantMap s = ReportSql::queryRow(*service, summary.sql, summary.args);
            // What the sales came to less their VAT: net of discount and VAT either way.
            data.summary.revenue =
                ReportSql::numberOrZero(s, QStringLiteral("total")) - ReportSql::numberOrZero(s, QStringLiteral("tax"));
            data.summary.cost = ReportSql::numberOrZero(s, QStringLiteral("cost"));
            data.summary.profit = data.summary.revenue - data.summary.cost;
            data.summary.marginPercent = margin(data.summary.profit, data.summary.revenue);

            // The summary counts the sales the count statement would.
            data.total = ReportSql::integerOrZero(s, QStringLiteral("orders"));
            const SqlFragment rows =
                statements.rows(page, ascending, sortKey, ReportSql::answersYes(*service, statements.wideRange()));
            ReportSql::forEachRow(*service, rows.sql, rows.args,
                                  [&](const SqlRow::Columns& row) { data.rows.append(readRow(row)); });
            return data;
        });
}

QFuture<void> ProfitReportLocalDatasource::forEachRow(ReportFilterState filters, bool ascending,
                                                      std::optional<QString> sortKey,
                                                      std::function<void(const ProfitReportRow&)> onRow) {
    return database_->run([service = database_.get(), filters = std::move(filters), ascending, sortKey,
                           onRow = std::move(onRow)](SQLite::Database&) {
        const Statements statements(filters, service->keptTotalsUsable());
        const SqlFragment rows = ReportSql::everyRow(
            statements.rows(1, ascending, sortKey, ReportSql::answersYes(*service, statements.wideRange())));
        ReportSql::forEachRow(*service, rows.sql, rows.args,
                              [&onRow](const SqlRow::Columns& row) { onRow(readRow(row)); });
    });
}

}  // namespace reports
