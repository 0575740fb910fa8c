#pragma once

#include "features/stock_adjustment/data/datasources/stock_adjustment_datasource.h"

#include <memory>

namespace StockAdjustment {

// What the editor's state holder calls; it forwards to the data source unchanged.
class StockAdjustmentRepository {
public:
    explicit StockAdjustmentRepository(std::shared_ptr<StockAdjustmentDatasource> datasource);

    QCoro::Task<ApiResult<bool>> addStockAdjustment(StockAdjustmentModel adjustment);
    QCoro::Task<ApiResult<std::optional<StockAdjustmentModel>>> getDraft(QString id);
    QCoro::Task<ApiResult<bool>> saveDraft(StockAdjustmentModel adjustment);

private:
    std::shared_ptr<StockAdjustmentDatasource> datasource_;
};

}  // namespace StockAdjustment
