#pragma once

#include "features/reports/data/datasources/report_query_helpers.h"
#include "features/reports/data/models/profit_report_model.h"
#include "features/reports/data/models/report_filter_state.h"

#include <QFuture>

#include <functional>
#include <memory>
#include <optional>

class DatabaseService;

namespace reports {

// Revenue (net of VAT), cost and profit of the filtered sales, with a page of sales. Errors pass.
class ProfitReportLocalDatasource {
public:
    explicit ProfitReportLocalDatasource(std::shared_ptr<DatabaseService> database);

    QFuture<ProfitReportData> fetch(ReportFilterState filters, int page, bool ascending,
                                    std::optional<QString> sortKey);
    // Every sale the filters keep, in the page's order, each handed to onRow on the worker.
    QFuture<void> forEachRow(ReportFilterState filters, bool ascending, std::optional<QString> sortKey,
                             std::function<void(const ProfitReportRow&)> onRow);

    // indexed: the search goes through the substring index (the file's kept set is usable).
    // wideRange: the range holds most of the sales (what wideRangeStatement answered).
    static SqlFragment whereClause(const ReportFilterState& filters, bool indexed = true, bool wideRange = false,
                                   bool keptFigures = false);
    // keptDays false: every day from the sales (the kept totals cannot be read).
    // mostSalesMatch: what shareStatement answered for the search.
    static SqlFragment summaryStatement(const ReportFilterState& filters, bool keptDays = true,
                                        bool mostSalesMatch = false);
    static std::optional<SqlFragment> shareStatement(const ReportFilterState& filters);
    static std::optional<SqlFragment> wideRangeStatement(const ReportFilterState& filters);
    // The page of sales. kept: each sale's cost from the kept figures, the search through the
    // substring index where it helps.
    static SqlFragment rowsStatement(const ReportFilterState& filters, int page, bool ascending,
                                     const std::optional<QString>& sortKey, bool kept = true, bool wideRange = false);

    // The statements of one fetch, chosen once from whether the kept totals can be read:
    // the kept days, profit figures and search index, or the sales themselves.
    class Statements {
    public:
        Statements(ReportFilterState filters, bool keptTotals);
        // Whether most sales match the search, and whether the range holds most of the sales;
        // none over the sales themselves.
        std::optional<SqlFragment> share() const;
        std::optional<SqlFragment> wideRange() const;
        // mostSalesMatch, wideRange: what share() and wideRange() answered.
        SqlFragment summary(bool mostSalesMatch) const;
        SqlFragment rows(int page, bool ascending, const std::optional<QString>& sortKey, bool wideRange) const;

    private:
        ReportFilterState filters_;
        bool kept_;
    };

private:
    std::shared_ptr<DatabaseService> database_;
};

}  // namespace reports
