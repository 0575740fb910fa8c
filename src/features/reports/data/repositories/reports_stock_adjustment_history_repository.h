#pragma once

#include "features/reports/data/datasources/stock_adjustment_history_local_datasource.h"

#include <functional>
#include <memory>
#include <utility>

namespace reports {

// Hands the data source's answers on unchanged; errors pass.
class ReportsStockAdjustmentHistoryRepository {
public:
    explicit ReportsStockAdjustmentHistoryRepository(std::shared_ptr<ReportsStockAdjustmentHistoryLocalDataSource> dataSource) : dataSource_(std::move(dataSource)) {}

    QFuture<StockAdjustmentHistoryData> fetch(ReportFilterState filters, int page) { return dataSource_->fetch(filters, page); }
    // Every row the filters keep, each handed to onRow on the database worker.
    QFuture<void> forEachRow(ReportFilterState filters, std::function<void(const StockAdjustmentHistoryRow&)> onRow) {
        return dataSource_->forEachRow(std::move(filters), std::move(onRow));
    }

private:
    std::shared_ptr<ReportsStockAdjustmentHistoryLocalDataSource> dataSource_;
};

}  // namespace reports
