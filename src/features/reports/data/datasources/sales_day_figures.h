#pragma once

#include "features/reports/data/datasources/report_query_helpers.h"
#include "features/reports/data/models/report_filter_state.h"

#include <QString>

#include <optional>

// The sales reports' figures per day. Whole days inside the range are read from the totals
// kept per day, status and payment method (sales_day_totals and, for lines without a cost
// at sale, sales_day_uncosted); the partial first and last days, and any search, read the
// sales themselves; so does a search that few sales match. Both give the figures of the
// grouped statement over the sales.
namespace reports::SalesDayFigures {

struct Query {
    QString start;   // stored form, included
    QString end;     // stored form, included
    QString search;  // on the sale's id
    std::optional<QString> status;
    std::optional<QString> paymentMethod;
    bool keptDays = true;         // false: every day from the sales, as when the kept totals cannot be read
    bool mostSalesMatch = false;  // what shareStatement answered for the search
    SaleOrigin origin{};          // one till's or shift's sales: the kept days hold neither
};

// For a search over a range with whole days, when the kept totals can be read: whether most
// of the newest sales match ("most", 0 or 1). Then the whole days are the kept totals less the sales the
// search leaves out, which costs fewer sales than the matching ones.
std::optional<SqlFragment> shareStatement(const Query& query);

// Whether the range holds more than a quarter of all sales ("wide", 0 or 1), counted from
// the kept day totals: then scanning the sales costs less than visiting them through the
// time index. None when an end is not a stored time.
std::optional<SqlFragment> wideRangeStatement(const QString& start, const QString& end);

// The cost of the sale s: each line's quantity at its cost at sale, or at the product's
// current cost when the line has none; NULL for a sale without lines. kept: from the
// sale's kept line figures, costing only the lines without a cost at sale one by one.
QString saleCost(bool kept);

// The status the figures count under a report's status filter: without one, only the
// completed sales (refunded and cancelled sales stay in the log, out of the figures).
std::optional<QString> figuresStatus(const std::optional<QString>& filter);

// What a report's filters ask of the days: their range, search, status and origin, and the
// payment method when the report filters by one.
Query queryOf(const ReportFilterState& filters, bool keptDays, bool mostSalesMatch, bool byPaymentMethod);

// One row per day with sales, days ascending: day, orders, revenue (the subtotals), discount,
// tax, cost and total (what the sales came to, VAT included; total less tax is their revenue
// net of VAT, SalesFigures).
SqlFragment statement(const Query& query);

}  // namespace reports::SalesDayFigures
