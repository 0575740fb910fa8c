#pragma once

#include "features/reports/data/datasources/stock_movement_local_datasource.h"

#include <functional>
#include <memory>
#include <utility>

namespace reports {

// Hands the data source's answers on unchanged; errors pass.
class StockMovementRepository {
public:
    explicit StockMovementRepository(std::shared_ptr<StockMovementLocalDataSource> dataSource) : dataSource_(std::move(dataSource)) {}

    QFuture<StockMovementData> fetch(ReportFilterState filters, int page) { return dataSource_->fetch(filters, page); }
    // Every row the filters keep, each handed to onRow on the database worker.
    QFuture<void> forEachRow(ReportFilterState filters, std::function<void(const StockMovementRow&)> onRow) {
        return dataSource_->forEachRow(std::move(filters), std::move(onRow));
    }
    // The page before the figures where those would keep it waiting (figuresPending).
    QFuture<StockMovementData> fetchPageFirst(ReportFilterState filters, int page) {
        return dataSource_->fetch(filters, page, std::nullopt, StockMovementLocalDataSource::Reading::pageFirst);
    }
    QFuture<StockMovementData> fetchFigures(ReportFilterState filters, std::shared_ptr<const std::atomic<bool>> stop) {
        return dataSource_->fetchFigures(filters, std::move(stop));
    }

private:
    std::shared_ptr<StockMovementLocalDataSource> dataSource_;
};

}  // namespace reports
