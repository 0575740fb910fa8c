#pragma once

#include "features/reports/data/datasources/report_query_helpers.h"
#include "features/reports/data/models/inventory_valuation_model.h"
#include "features/reports/data/models/report_filter_state.h"
#include "features/reports/data/models/report_option.h"

#include <QFuture>

#include <functional>
#include <memory>
#include <optional>

class DatabaseService;

namespace reports {

// The stock valued at cost: summary, value per category and a sortable page of products.
class InventoryValuationLocalDatasource {
public:
    explicit InventoryValuationLocalDatasource(std::shared_ptr<DatabaseService> database);

    QFuture<InventoryValuationData> fetch(ReportFilterState filters, int page, bool ascending,
                                          std::optional<QString> sortKey);
    // Every row the filters keep in the sort order, each handed to onRow on the worker.
    QFuture<void> forEachRow(ReportFilterState filters, bool ascending, std::optional<QString> sortKey,
                             std::function<void(const InventoryValuationRow&)> onRow);
    // (category id as text, name) of every category, by name.
    QFuture<ReportOptions> fetchCategoryOptions();

    static SqlFragment whereClause(const ReportFilterState& filters, bool indexed = true);
    static SqlFragment summaryStatement(const SqlFragment& where);
    static SqlFragment breakdownStatement(const SqlFragment& where);
    static SqlFragment countStatement(const SqlFragment& where);
    static SqlFragment rowsStatement(const SqlFragment& where, int page, bool ascending,
                                     const std::optional<QString>& sortKey);

    // The statements of one fetch, chosen once from whether the kept totals can be read: the
    // search through the product index, or over the products themselves.
    class Statements {
    public:
        Statements(const ReportFilterState& filters, bool keptTotals);
        SqlFragment summary() const;
        SqlFragment breakdown() const;
        SqlFragment count() const;
        SqlFragment rows(int page, bool ascending, const std::optional<QString>& sortKey) const;

    private:
        SqlFragment where_;
    };

private:
    std::shared_ptr<DatabaseService> database_;
};

}  // namespace reports
