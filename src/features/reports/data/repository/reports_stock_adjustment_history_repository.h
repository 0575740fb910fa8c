/*
 * Relays a paged stock adjustment history query to a shared data source; the filters and page
 * number go through as given.
 */
#pragma once

#include "features/reports/data/datasource/stock_adjustment_history_local_datasource.h"

#include <memory>
#include <utility>

namespace reports {

// Hands the data source's answers on unchanged; errors pass.
class ReportsStockAdjustmentHistoryRepository {
public:
    explicit ReportsStockAdjustmentHistoryRepository(std::shared_ptr<ReportsStockAdjustmentHistoryLocalDataSource> dataSource) : dataSource_(std::move(dataSource)) {}

    QFuture<StockAdjustmentHistoryData> fetch(ReportFilterState filters, int page) { return dataSource_->fetch(filters, page); }

private:
    // Shared ownership keeps the data source alive at least as long as this object.
    std::shared_ptr<ReportsStockAdjustmentHistoryLocalDataSource> dataSource_;
};

}  // namespace reports
