#pragma once

#include "features/reports/data/datasource/report_query_helpers.h"
#include "features/reports/data/models/report_filter_state.h"
#include "features/reports/data/models/stock_adjustment_history_model.h"

#include <QFuture>

#include <memory>

class DatabaseService;

namespace reports {

// Stock adjustments in the period with their value impact, whatever their status.
class ReportsStockAdjustmentHistoryLocalDataSource {
public:
    explicit ReportsStockAdjustmentHistoryLocalDataSource(std::shared_ptr<DatabaseService> database);

    QFuture<StockAdjustmentHistoryData> fetch(ReportFilterState filters, int page);

    static SqlFragment whereClause(const ReportFilterState& filters);
    static SqlFragment summaryStatement(const SqlFragment& where);
    static SqlFragment countStatement(const SqlFragment& where);
    static SqlFragment rowsStatement(const SqlFragment& where, int page);

private:
    std::shared_ptr<DatabaseService> database_;
};

}  // namespace reports
