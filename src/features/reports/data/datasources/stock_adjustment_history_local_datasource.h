#pragma once

#include "features/reports/data/datasources/paged_report_datasource.h"
#include "features/reports/data/models/stock_adjustment_history_model.h"

#include <QFuture>

#include <memory>

namespace reports {

// Stock adjustments in the period with their value impact, whatever their status.
class ReportsStockAdjustmentHistoryLocalDatasource : public PagedReportDatasource<StockAdjustmentHistoryData> {
public:
    explicit ReportsStockAdjustmentHistoryLocalDatasource(std::shared_ptr<DatabaseService> database);

    static SqlFragment whereClause(const ReportFilterState& filters);
    // The statements fetch() runs and how their answers read.
    static const Queries& queries();
};

}  // namespace reports
