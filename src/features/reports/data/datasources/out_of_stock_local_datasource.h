#pragma once

#include "features/reports/data/datasources/report_query_helpers.h"
#include "features/reports/data/models/out_of_stock_model.h"
#include "features/reports/data/models/report_date_range.h"
#include "features/reports/data/models/report_filter_state.h"
#include "features/reports/data/models/report_option.h"

#include <QFuture>

#include <functional>
#include <memory>

class DatabaseService;

namespace reports {

// Products with no stock, never sold first, then the longest without a sale.
class OutOfStockLocalDatasource {
public:
    explicit OutOfStockLocalDatasource(std::shared_ptr<DatabaseService> database, ReportClock clock = {});

    QFuture<OutOfStockData> fetch(ReportFilterState filters, int page);
    // Every row the filters keep, in the page's order, each handed to onRow on the worker.
    QFuture<void> forEachRow(ReportFilterState filters, std::function<void(const OutOfStockRow&)> onRow);
    QFuture<ReportOptions> fetchSupplierOptions();

    static SqlFragment whereClause(const ReportFilterState& filters, bool indexed = true);
    static SqlFragment summaryStatement(const SqlFragment& where);
    static SqlFragment countStatement(const SqlFragment& where);
    // keptTotals false: each product's last sale from its sale lines, as when the kept
    // totals cannot be read.
    static SqlFragment rowsStatement(const SqlFragment& where, int page, bool keptTotals = true);

    // The statements of one fetch, chosen once from whether the kept totals can be read: the
    // search index and each product's kept last sale, or the products and their sale lines.
    class Statements {
    public:
        Statements(const ReportFilterState& filters, bool keptTotals);
        SqlFragment summary() const;
        SqlFragment count() const;
        SqlFragment rows(int page) const;

    private:
        SqlFragment where_;
        bool kept_;
    };

private:
    std::shared_ptr<DatabaseService> database_;
    ReportClock clock_;
};

}  // namespace reports
