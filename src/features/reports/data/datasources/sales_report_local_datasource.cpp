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
    r.invoiceNumber = StrictRow::optionalText(row, QStringLiteral("invoice_number")).value_or(QString());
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

SalesReportRows readRows(DatabaseService& service, SQLite::Database& db, const SqlFragment& where, int page,
                         int pageSize, bool ascending, const std::optional<QString>& sortKey, bool withTotal) {
    SalesReportRows result;
    if (withTotal) {
        const SqlFragment count = SalesReportLocalDatasource::countStatement(where);
        result.total =
            ReportSql::integerOrZero(ReportSql::queryRow(service, count.sql, count.args), QStringLiteral("total"));
    }
    const auto read = [&](bool taxInvoices) {
        const SqlFragment rows =
            SalesReportLocalDatasource::rowsStatement(where, page, pageSize, ascending, sortKey, taxInvoices);
        ReportSql::forEachRow(service, rows.sql, rows.args,
                              [&result](const SqlRow::Columns& row) { result.rows.append(readRow(row)); });
    };
    try {
        read(true);
    } catch (const std::exception&) {
        // A file another program held when it was opened may still lack the tax journal
        // (its first document creates it): none of its sales has an invoice yet.
        if (db.tableExists("tax_documents")) throw;
        result.rows.clear();
        read(false);
    }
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
                                                      const std::optional<QString>& sortKey, bool taxInvoices) {
    // The numbers are read for the page's rows alone, after the order and the limit. A tax
    // invoice is numbered as the journal prints it ("T1-INV-000001").
    const QString invoice =
        taxInvoices ? QStringLiteral("(SELECT d.till_code || '-INV-' || printf('%06d', d.number) FROM tax_documents d "
                                     "WHERE d.sale_id = p.invoice_id AND d.kind = 'invoice' ORDER BY d.sequence DESC "
                                     "LIMIT 1)")
                    : QStringLiteral("NULL");
    const QString direction = ascending ? QStringLiteral("ASC") : QStringLiteral("DESC");
    const QString column = sortColumn(sortKey);
    return {QStringLiteral("SELECT p.invoice_id AS invoice_id, COALESCE(%4, NULLIF(TRIM(p.number), '')) AS "
                           "invoice_number, p.created_at AS created_at, p.cashier AS cashier, "
                           "p.payment_method AS payment_method, p.subtotal AS subtotal, p.discount AS discount, "
                           "p.tax AS tax, p.grand_total AS grand_total, p.status AS status FROM ("
                           "SELECT s.id AS invoice_id, s.number AS number, s.created_at AS created_at, "
                           "s.cashier_name AS cashier, s.payment_method AS payment_method, s.subtotal AS subtotal, "
                           "s.discount_amount AS discount, s.tax_amount AS tax, s.total_amount AS grand_total, "
                           "s.status AS status, %2 AS sorted_by, s.rowid AS at FROM sales s %1 "
                           "ORDER BY %2 %3, s.rowid %3 LIMIT ? OFFSET ?) p ORDER BY p.sorted_by %3, p.at %3")
                .arg(where.sql, column, direction, invoice),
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
                           countedOnly](SQLite::Database& db) {
        const Statements statements(filters, service->keptTotalsUsable());
        SalesReportData data;
        readSummaryAndTrend(*service, statements.days(ReportSql::answersYes(*service, statements.share())), data);
        // Filtered to the counted status, the days count the sales the count statement would.
        const SalesReportRows rows =
            readRows(*service, db, statements.where(), page, ReportSql::kPageSize, ascending, sortKey, !countedOnly);
        data.total = countedOnly ? data.summary.orders : rows.total;
        data.rows = rows.rows;
        return data;
    });
}

QFuture<SalesReportRows> SalesReportLocalDatasource::fetchRows(ReportFilterState filters, int page, bool ascending,
                                                               std::optional<QString> sortKey) {
    return database_->run(
        [service = database_.get(), filters = std::move(filters), page, ascending, sortKey](SQLite::Database& db) {
            return readRows(*service, db, Statements(filters, service->keptTotalsUsable()).where(), page,
                            ReportSql::kPageSize, ascending, sortKey, true);
        });
}

QFuture<QList<SalesReportRow>> SalesReportLocalDatasource::fetchAllRows(ReportFilterState filters, bool ascending,
                                                                        std::optional<QString> sortKey) {
    return database_->run(
        [service = database_.get(), filters = std::move(filters), ascending, sortKey](SQLite::Database& db) {
            return readRows(*service, db, Statements(filters, service->keptTotalsUsable()).where(), 1, 1'000'000,
                            ascending, sortKey, false)
                .rows;
        });
}

}  // namespace reports
