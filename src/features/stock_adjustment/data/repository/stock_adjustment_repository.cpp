#include "features/stock_adjustment/data/repository/stock_adjustment_repository.h"

namespace StockAdjustment {

StockAdjustmentRepository::StockAdjustmentRepository(std::shared_ptr<StockAdjustmentDatasource> datasource)
    : datasource_(std::move(datasource)) {}

QCoro::Task<ApiResult<bool>> StockAdjustmentRepository::addStockAdjustment(StockAdjustmentModel adjustment) {
    auto datasource = datasource_;
    auto written = datasource->insertStockAdjustment(std::move(adjustment));
    co_return co_await written;
}

}  // namespace StockAdjustment
