#include "features/reports/data/datasource/sales_day_figures.h"

#include <QDate>

namespace reports::SalesDayFigures {

namespace {

// The live figures of the sales matching `where`, grouped by day.
SqlFragment liveDays(const SqlFragment& where) {
    return {QStringLiteral("SELECT strftime('%Y-%m-%d', s.created_at) AS day, COUNT(*) AS orders, "
                           "COALESCE(SUM(s.subtotal), 0) AS revenue, COALESCE(SUM(s.discount_amount), 0) AS discount, "
                           "COALESCE(SUM(s.tax_amount), 0) AS tax, COALESCE(SUM(%1), 0) AS cost "
                           "FROM sales s %2 GROUP BY day")
                .arg(saleCost(), where.sql),
            where.args};
}

SqlFragment liveBetween(const Query& query, const QString& from, const QString& fromOp, const QString& to,
                        const QString& toOp) {
    return liveDays(ReportQueryHelpers::combine({
        SqlFragment{QStringLiteral("s.created_at %1 ? AND s.created_at %2 ?").arg(fromOp, toOp), {from, to}},
        ReportQueryHelpers::likeWhere(QStringLiteral("s.id"), query.search),
        ReportQueryHelpers::equalsWhere(QStringLiteral("s.payment_method"), query.paymentMethod),
        ReportQueryHelpers::equalsWhere(QStringLiteral("s.status"), query.status),
    }));
}

// The kept rows of the days from `first` up to, not including, `last`.
SqlFragment keptDays(const QString& table, const QString& columns, const QString& join, const Query& query,
                     const QString& first, const QString& last) {
    const SqlFragment where = ReportQueryHelpers::combine({
        SqlFragment{QStringLiteral("k.day >= ? AND k.day < ?"), {first, last}},
        ReportQueryHelpers::equalsWhere(QStringLiteral("k.payment_method"), query.paymentMethod),
        ReportQueryHelpers::equalsWhere(QStringLiteral("k.status"), query.status),
    });
    return {QStringLiteral("SELECT k.day AS day, %1 FROM %2 k %3 %4").arg(columns, table, join, where.sql), where.args};
}

SqlFragment unionAll(const QList<SqlFragment>& parts) {
    SqlFragment all;
    for (const SqlFragment& part : parts) {
        if (!all.sql.isEmpty()) all.sql += QStringLiteral(" UNION ALL ");
        all.sql += part.sql;
        all.args += part.args;
    }
    return all;
}

}  // namespace

QString saleCost() {
    return QStringLiteral(
        "(SELECT SUM(si.quantity * COALESCE(si.cost_price_at_sale, p.cost_price)) FROM sale_items si "
        "JOIN products p ON p.id = si.product_id WHERE si.sale_id = s.id)");
}

SqlFragment statement(const Query& query) {
    // A day's key is the first ten characters of the stored time, so every time of a day
    // strictly after the first and before the last day of the range lies inside the range.
    const QString firstWhole =
        QDate::fromString(query.start.left(10), QStringLiteral("yyyy-MM-dd")).addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString last = query.end.left(10);
    const QString totals = QStringLiteral("SELECT day, SUM(orders) AS orders, SUM(revenue) AS revenue, "
                                          "SUM(discount) AS discount, SUM(tax) AS tax, SUM(cost) AS cost FROM (%1) "
                                          "GROUP BY day ORDER BY day ASC");
    SqlFragment days;
    if (!query.search.trimmed().isEmpty() || firstWhole.isEmpty() || firstWhole >= last) {
        days = liveBetween(query, query.start, QStringLiteral(">="), query.end, QStringLiteral("<="));
    } else {
        days = unionAll({
            keptDays(QStringLiteral("sales_day_totals"),
                     QStringLiteral("k.orders AS orders, k.revenue AS revenue, k.discount AS discount, k.tax AS tax, "
                                    "k.known_cost AS cost"),
                     QString(), query, firstWhole, last),
            keptDays(QStringLiteral("sales_day_uncosted"),
                     QStringLiteral("0 AS orders, 0 AS revenue, 0 AS discount, 0 AS tax, k.quantity * p.cost_price AS cost"),
                     QStringLiteral("JOIN products p ON p.id = k.product_id"), query, firstWhole, last),
            liveBetween(query, query.start, QStringLiteral(">="), firstWhole, QStringLiteral("<")),
            liveBetween(query, last, QStringLiteral(">="), query.end, QStringLiteral("<=")),
        });
    }
    return {totals.arg(days.sql), days.args};
}

}  // namespace reports::SalesDayFigures
