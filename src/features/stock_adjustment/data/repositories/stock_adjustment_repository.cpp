#include "features/stock_adjustment/data/repositories/stock_adjustment_repository.h"

namespace StockAdjustment {

StockAdjustmentRepository::StockAdjustmentRepository(std::shared_ptr<StockAdjustmentDatasource> datasource)
    : datasource_(std::move(datasource)) {}

QCoro::Task<ApiResult<bool>> StockAdjustmentRepository::addStockAdjustment(StockAdjustmentModel adjustment) {
    auto datasource = datasource_;
    auto written = datasource->insertStockAdjustment(std::move(adjustment));
    co_return co_await written;
}

QCoro::Task<ApiResult<std::optional<StockAdjustmentModel>>> StockAdjustmentRepository::getDraft(QString id) {
    auto datasource = datasource_;
    auto reading = datasource->readDraft(std::move(id));
    co_return co_await reading;
}

QCoro::Task<ApiResult<bool>> StockAdjustmentRepository::saveDraft(StockAdjustmentModel adjustment) {
    auto datasource = datasource_;
    auto written = datasource->saveDraft(std::move(adjustment));
    co_return co_await written;
}

}  // namespace StockAdjustment
