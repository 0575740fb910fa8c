#pragma once

#include "features/stock_adjustment_history/data/datasources/stock_adjustment_history_datasource.h"

#include <memory>

namespace AdjustmentHistory {

// Hands the data source's answer on unchanged.
class StockAdjustmentHistoryRepository {
public:
    explicit StockAdjustmentHistoryRepository(std::shared_ptr<StockAdjustmentHistoryDatasource> datasource)
        : datasource_(std::move(datasource)) {}

    QFuture<ApiResult<AdjustmentList>> getAdjustments() { return datasource_->getAdjustments(); }

private:
    std::shared_ptr<StockAdjustmentHistoryDatasource> datasource_;
};

}  // namespace AdjustmentHistory
