#include "features/reports/data/datasources/sales_report_local_datasource.h"

#include "core/database/database_service.h"
#include "core/utils/sales_figures.h"
#include "core/utils/strict_row.h"
#include "features/reports/data/datasources/report_sql.h"
#include "features/reports/data/datasources/sales_day_figures.h"

#include <SQLiteCpp/Database.h>

namespace reports {

namespace {

QString sortColumn(const std::optional<QString>& key) {
    if (key == QStringLiteral("cashier")) return QStringLiteral("s.cashier_name");
    if (key == QStringLiteral("grandTotal")) return QStringLiteral("s.total_amount");
    return QStringLiteral("s.created_at");
}

SalesReportRow readRow(const SqlRow::Columns& row) {
    SalesReportRow r;
    r.invoiceId = StrictRow::requiredText(row, QStringLiteral("invoice_id"));
    r.createdAt = StrictRow::requiredTime(row, QStringLiteral("created_at"));
    r.cashier = ReportSql::textOrEmpty(row, QStringLiteral("cashier"));
    r.paymentMethod = ReportSql::textOrEmpty(row, QStringLiteral("payment_method"));
    r.subtotal = ReportSql::numberOrZero(row, QStringLiteral("subtotal"));
    r.discount = ReportSql::numberOrZero(row, QStringLiteral("discount"));
    r.tax = ReportSql::numberOrZero(row, QStringLiteral("tax"));
    r.grandTotal = ReportSql::numberOrZero(row, QStringLiteral("grand_total"));
    r.status = ReportSql::textOrEmpty(row, QStringLiteral("status"));
    return r;
}

// The summary is the sum of the days. Revenue is net of discount and of VAT (SalesFigures).
void readSummaryAndTrend(DatabaseService& service, const SqlFragment& statement, SalesReportData& data) {
    SalesReportSummary summary;
    double costs = 0;
    ReportSql::forEachRow(service, statement.sql, statement.args, [&](const SqlRow::Columns& row) {
        const QDate day = QDate::fromString(StrictRow::requiredText(row, QStringLiteral("day")), Qt::ISODate);
        const double revenue =
            ReportSql::numberOrZero(row, QStringLiteral("total")) - ReportSql::numberOrZero(row, QStringLiteral("tax"));
        const double cost = ReportSql::numberOrZero(row, QStringLiteral("cost"));
        data.trend.append(SalesTrendPoint{revenue, revenue - cost, day});
        summary.orders += ReportSql::integerOrZero(row, QStringLiteral("orders"));
        summary.revenue += revenue;
        summary.taxCollected += ReportSql::numberOrZero(row, QStringLiteral("tax"));
        costs += cost;
    });
    summary.grossProfit = summary.revenue - costs;
    summary.averageOrderValue = summary.orders == 0 ? 0.0 : summary.revenue / static_cast<double>(summary.orders);
    data.summary = summary;
}

SalesReportRows readRows(DatabaseService& service, const SqlFragment& where, int page, int pageSize, bool ascending,
                         const std::optional<QString>& sortKey, bool withTotal) {
    SalesReportRows result;
    if (withTotal) {
        const SqlFragment count = SalesReportLocalDatasource::countStatement(where);
        result.total =
            ReportSql::integerOrZero(ReportSql::queryRow(service, count.sql, count.args), QStringLiteral("total"));
    }
    const SqlFragment rows = SalesReportLocalDatasource::rowsStatement(where, page, pageSize, ascending, sortKey);
    ReportSql::forEachRow(service, rows.sql, rows.args,
                          [&result](const SqlRow::Columns& row) { result.rows.append(readRow(row)); });
    return result;
}

}  // namespace

SalesReportLocalDatasource::SalesReportLocalDatasource(std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)) {}

SqlFragment SalesReportLocalDatasource::whereClause(const ReportFilterState& filters, bool indexed) {
    return ReportQueryHelpers::combine({
        ReportQueryHelpers::dateRangeWhere(QStringLiteral("s.created_at"), filters.dateRange.startIso(),
                                           filters.dateRange.endIso()),
        ReportQueryHelpers::saleIdSearch(filters.searchQuery, indexed),
        ReportQueryHelpers::equalsWhere(QStringLiteral("s.payment_method"),
                                        filters.extraValue(ReportExtraKeys::paymentMethod)),
        ReportQueryHelpers::equalsWhere(QStringLiteral("s.status"), filters.extraValue(ReportExtraKeys::saleStatus)),
        ReportQueryHelpers::originWhere(filters.origin()),
    });
}

namespace {

SalesDayFigures::Query dayQuery(const ReportFilterState& filters, bool keptDays, bool mostSalesMatch) {
    return SalesDayFigures::queryOf(filters, keptDays, mostSalesMatch, true);
}

}  // namespace

SqlFragment SalesReportLocalDatasource::trendStatement(const ReportFilterState& filters, bool keptDays,
                                                       bool mostSalesMatch) {
    return SalesDayFigures::statement(dayQuery(filters, keptDays, mostSalesMatch));
}

std::optional<SqlFragment> SalesReportLocalDatasource::shareStatement(const ReportFilterState& filters) {
    return SalesDayFigures::shareStatement(dayQuery(filters, true, false));
}

SqlFragment SalesReportLocalDatasource::countStatement(const SqlFragment& where) {
    return {QStringLiteral("SELECT COUNT(*) AS total FROM sales s ") + where.sql, where.args};
}

SqlFragment SalesReportLocalDatasource::rowsStatement(const SqlFragment& where, int page, int pageSize, bool ascending,
                                                      const std::optional<QString>& sortKey) {
    return {QStringLiteral("SELECT s.id AS invoice_id, s.created_at AS created_at, s.cashier_name AS cashier, "
                           "s.payment_method AS payment_method, s.subtotal AS subtotal, s.discount_amount AS discount, "
                           "s.tax_amount AS tax, s.total_amount AS grand_total, s.status AS status FROM sales s %1 "
                           "ORDER BY %2 %3 LIMIT ? OFFSET ?")
                .arg(where.sql, sortColumn(sortKey), ascending ? QStringLiteral("ASC") : QStringLiteral("DESC")),
            ReportSql::pageArgs(where, page, pageSize)};
}

SalesReportLocalDatasource::Statements::Statements(ReportFilterState filters, bool keptTotals)
    : filters_(std::move(filters)), kept_(keptTotals) {}

SqlFragment SalesReportLocalDatasource::Statements::where() const { return whereClause(filters_, kept_); }

std::optional<SqlFragment> SalesReportLocalDatasource::Statements::share() const {
    if (!kept_) return std::nullopt;
    return shareStatement(filters_);
}

SqlFragment SalesReportLocalDatasource::Statements::days(bool mostSalesMatch) const {
    return trendStatement(filters_, kept_, kept_ && mostSalesMatch);
}

QFuture<SalesReportData> SalesReportLocalDatasource::fetch(ReportFilterState filters, int page, bool ascending,
                                                           std::optional<QString> sortKey) {
    const bool countedOnly = filters.extraValue(ReportExtraKeys::saleStatus) == QString(SalesFigures::kCountedStatus);
    return database_->run([service = database_.get(), filters = std::move(filters), page, ascending, sortKey,
                           countedOnly](SQLite::Database&) {
        const Statements statements(filters, service->keptTotalsUsable());
        SalesReportData data;
        readSummaryAndTrend(*service, statements.days(ReportSql::answersYes(*service, statements.share())), data);
        // Filtered to the counted status, the days count the sales the count statement would.
        const SalesReportRows rows =
            readRows(*service, statements.where(), page, ReportSql::kPageSize, ascending, sortKey, !countedOnly);
        data.total = countedOnly ? data.summary.orders : rows.total;
        data.rows = rows.rows;
        return data;
    });
}

QFuture<SalesReportRows> SalesReportLocalDatasource::fetchRows(ReportFilterState filters, int page, bool ascending,
                                                               std::optional<QString> sortKey) {
    return database_->run(
        [service = database_.get(), filters = std::move(filters), page, ascending, sortKey](SQLite::Database&) {
            return readRows(*service, Statements(filters, service->keptTotalsUsable()).where(), page,
                            ReportSql::kPageSize, ascending, sortKey, true);
        });
}

QFuture<QList<SalesReportRow>> SalesReportLocalDatasource::fetchAllRows(ReportFilterState filters, bool ascending,
                                                                        std::optional<QString> sortKey) {
    return database_->run(
        [service = database_.get(), filters = std::move(filters), ascending, sortKey](SQLite::Database&) {
            return readRows(*service, Statements(filters, service->keptTotalsUsable()).where(), 1, 1'000'000, ascending,
                            sortKey, false)
                .rows;
        });
}

}  // namespace reports
