#include "features/reports/data/datasources/sales_day_figures.h"

#include "core/utils/sales_figures.h"

namespace reports::SalesDayFigures {

namespace {

// The live figures of the sales matching `where`, grouped by day.
SqlFragment liveDays(const SqlFragment& where, bool kept) {
    return {QStringLiteral("SELECT strftime('%Y-%m-%d', s.created_at) AS day, COUNT(*) AS orders, "
                           "COALESCE(SUM(s.subtotal), 0) AS revenue, COALESCE(SUM(s.discount_amount), 0) AS discount, "
                           "COALESCE(SUM(s.tax_amount), 0) AS tax, COALESCE(SUM(%1), 0) AS cost, "
                           "COALESCE(SUM(s.total_amount), 0) AS total FROM sales s %2 GROUP BY day")
                .arg(saleCost(kept), where.sql),
            where.args};
}

SqlFragment liveBetween(const Query& query, const QString& from, const QString& fromOp, const QString& to,
                        const QString& toOp) {
    return liveDays(
        ReportQueryHelpers::combine({
            SqlFragment{QStringLiteral("s.created_at %1 ? AND s.created_at %2 ?").arg(fromOp, toOp), {from, to}},
            ReportQueryHelpers::saleIdSearch(query.search, query.keptDays),
            ReportQueryHelpers::equalsWhere(QStringLiteral("s.payment_method"), query.paymentMethod),
            ReportQueryHelpers::equalsWhere(QStringLiteral("s.status"), query.status),
            ReportQueryHelpers::originWhere(query.origin),
        }),
        query.keptDays);
}

// The kept rows of the whole days.
SqlFragment keptDays(const QString& table, const QString& columns, const QString& join, const Query& query,
                     const ReportQueryHelpers::WholeDays& days) {
    const SqlFragment where = ReportQueryHelpers::combine({
        SqlFragment{QStringLiteral("k.day >= ? AND k.day < ?"), {days.first, days.end}},
        ReportQueryHelpers::equalsWhere(QStringLiteral("k.payment_method"), query.paymentMethod),
        ReportQueryHelpers::equalsWhere(QStringLiteral("k.status"), query.status),
    });
    return {QStringLiteral("SELECT k.day AS day, %1 FROM %2 k %3 %4").arg(columns, table, join, where.sql), where.args};
}

}  // namespace

std::optional<SqlFragment> wideRangeStatement(const QString& start, const QString& end) {
    if (start.size() < 10 || end.size() < 10) return std::nullopt;
    return SqlFragment{QStringLiteral("SELECT (SELECT TOTAL(orders) FROM sales_day_totals WHERE day >= ? AND day <= ?) "
                                      "* 4 > (SELECT TOTAL(orders) FROM sales_day_totals) AS wide"),
                       {start.left(10), end.left(10)}};
}

QString saleCost(bool kept) {
    if (kept)
        return QStringLiteral(
            "(SELECT f.known_cost + CASE WHEN f.uncosted_lines > 0 THEN (SELECT TOTAL(si.quantity * p.cost_price) "
            "FROM sale_items si JOIN products p ON p.id = si.product_id WHERE si.sale_id = s.id AND "
            "si.cost_price_at_sale IS NULL) ELSE 0 END FROM sale_line_figures f WHERE f.sale_id = s.id)");
    return QStringLiteral("(SELECT SUM(si.quantity * COALESCE(si.cost_price_at_sale, p.cost_price)) FROM sale_items si "
                          "JOIN products p ON p.id = si.product_id WHERE si.sale_id = s.id)");
}

std::optional<QString> figuresStatus(const std::optional<QString>& filter) {
    return filter ? filter : std::optional<QString>(QString::fromLatin1(SalesFigures::kCountedStatus));
}

Query queryOf(const ReportFilterState& filters, bool keptDays, bool mostSalesMatch, bool byPaymentMethod) {
    return {filters.dateRange.startIso(),
            filters.dateRange.endIso(),
            filters.searchQuery,
            figuresStatus(filters.extraValue(ReportExtraKeys::saleStatus)),
            byPaymentMethod ? filters.extraValue(ReportExtraKeys::paymentMethod) : std::nullopt,
            keptDays,
            mostSalesMatch,
            filters.origin()};
}

std::optional<SqlFragment> shareStatement(const Query& query) {
    const auto search = ReportQueryHelpers::saleIdSearch(query.search, true);
    if (!search || !query.keptDays || query.origin.any() || !ReportQueryHelpers::wholeDays(query.start, query.end))
        return std::nullopt;
    // Either way gives the same figures at another cost, so the newest sales are sample
    // enough and testing every sale would cost a good part of what the choice saves.
    const QString newest = QStringLiteral("s.rowid > (SELECT MAX(rowid) FROM sales) - 2000");
    return SqlFragment{QStringLiteral("SELECT (SELECT COUNT(*) FROM sales s WHERE %1 AND %2) * 2 > "
                                      "(SELECT COUNT(*) FROM sales s WHERE %1) AS most")
                           .arg(newest, search->sql),
                       search->args};
}

SqlFragment statement(const Query& query) {
    // A day whose every sale a search leaves out nets to no orders.
    const QString totals = QStringLiteral("SELECT day, SUM(orders) AS orders, SUM(revenue) AS revenue, "
                                          "SUM(discount) AS discount, SUM(tax) AS tax, SUM(cost) AS cost, "
                                          "SUM(total) AS total FROM (%1) "
                                          "GROUP BY day HAVING SUM(orders) > 0 ORDER BY day ASC");
    const auto whole = ReportQueryHelpers::wholeDays(query.start, query.end);
    const bool searching = !query.search.trimmed().isEmpty();
    SqlFragment days;
    if (!query.keptDays || (searching && !query.mostSalesMatch) || !whole || query.origin.any()) {
        days = liveBetween(query, query.start, QStringLiteral(">="), query.end, QStringLiteral("<="));
    } else {
        QList<SqlFragment> parts{
            keptDays(QStringLiteral("sales_day_totals"),
                     QStringLiteral("k.orders AS orders, k.revenue AS revenue, k.discount AS discount, k.tax AS tax, "
                                    "k.known_cost AS cost, k.total AS total"),
                     QString(), query, *whole),
            keptDays(
                QStringLiteral("sales_day_uncosted"),
                QStringLiteral("0 AS orders, 0 AS revenue, 0 AS discount, 0 AS tax, k.quantity * p.cost_price AS cost, "
                               "0 AS total"),
                QStringLiteral("JOIN products p ON p.id = k.product_id"), query, *whole),
            liveBetween(query, query.start, QStringLiteral(">="), whole->first, QStringLiteral("<")),
            liveBetween(query, whole->end, QStringLiteral(">="), query.end, QStringLiteral("<=")),
        };
        // With a search that most sales match: the whole days less the sales it leaves out.
        if (const auto search = ReportQueryHelpers::saleIdSearch(query.search, true)) {
            const SqlFragment leftOut = liveDays(
                ReportQueryHelpers::combine({
                    SqlFragment{QStringLiteral("s.created_at >= ? AND s.created_at < ?"), {whole->first, whole->end}},
                    SqlFragment{QStringLiteral("NOT (%1)").arg(search->sql), search->args},
                    ReportQueryHelpers::equalsWhere(QStringLiteral("s.payment_method"), query.paymentMethod),
                    ReportQueryHelpers::equalsWhere(QStringLiteral("s.status"), query.status),
                }),
                true);
            parts.append({QStringLiteral("SELECT day, -orders, -revenue, -discount, -tax, -cost, -total FROM (%1)")
                              .arg(leftOut.sql),
                          leftOut.args});
        }
        days = ReportQueryHelpers::unionAll(parts);
    }
    return {totals.arg(days.sql), days.args};
}

}  // namespace reports::SalesDayFigures
