#pragma once

#include "features/reports/data/datasources/report_query_helpers.h"
#include "features/reports/data/models/report_filter_state.h"
#include "features/reports/data/models/sales_report_model.h"

#include <QFuture>

#include <memory>
#include <optional>

class DatabaseService;

namespace reports {

// Sales under the report filters: summary, one point per day, and a page of sales.
// Errors pass to the caller unchanged.
class SalesReportLocalDatasource {
public:
    explicit SalesReportLocalDatasource(std::shared_ptr<DatabaseService> database);

    QFuture<SalesReportData> fetch(ReportFilterState filters, int page, bool ascending, std::optional<QString> sortKey);
    // A page of 20 rows and the total; no summary or trend.
    QFuture<SalesReportRows> fetchRows(ReportFilterState filters, int page, bool ascending,
                                       std::optional<QString> sortKey);
    // Every matching sale in the chosen order.
    QFuture<QList<SalesReportRow>> fetchAllRows(ReportFilterState filters, bool ascending,
                                                std::optional<QString> sortKey);

    // The statements a fetch runs, with their arguments, in order (also the benchmark's floor).
    // indexed: the search goes through the substring index (the file's kept set is usable).
    static SqlFragment whereClause(const ReportFilterState& filters, bool indexed = true);
    // Per day with sales: orders, revenue, discount, tax and cost; the summary and a full
    // load's count add them up.
    // keptDays false: every day from the sales (the kept totals cannot be read).
    // mostSalesMatch: what shareStatement answered for the search.
    static SqlFragment trendStatement(const ReportFilterState& filters, bool keptDays = true,
                                      bool mostSalesMatch = false);
    static std::optional<SqlFragment> shareStatement(const ReportFilterState& filters);
    // The count of a page or sort change, which reads no days.
    static SqlFragment countStatement(const SqlFragment& where);
    // taxInvoices: the file holds the tax journal, whose invoice numbers the rows show.
    static SqlFragment rowsStatement(const SqlFragment& where, int page, int pageSize, bool ascending,
                                     const std::optional<QString>& sortKey, bool taxInvoices = true);

    // The statements of one fetch, chosen once from whether the kept totals can be read:
    // the kept days and the search index, or the sales themselves.
    class Statements {
    public:
        Statements(ReportFilterState filters, bool keptTotals);
        SqlFragment where() const;
        // Whether most sales match the search; none over the sales themselves.
        std::optional<SqlFragment> share() const;
        // mostSalesMatch: what share() answered.
        SqlFragment days(bool mostSalesMatch) const;

    private:
        ReportFilterState filters_;
        bool kept_;
    };

private:
    std::shared_ptr<DatabaseService> database_;
};

}  // namespace reports
