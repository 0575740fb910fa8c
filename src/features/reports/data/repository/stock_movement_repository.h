#pragma once

#include "features/reports/data/datasource/stock_movement_local_datasource.h"

#include <memory>
#include <utility>

namespace reports {

// Hands the data source's answers on unchanged; errors pass.
class StockMovementRepository {
public:
    explicit StockMovementRepository(std::shared_ptr<StockMovementLocalDataSource> dataSource) : dataSource_(std::move(dataSource)) {}

    QFuture<StockMovementData> fetch(ReportFilterState filters, int page) { return dataSource_->fetch(filters, page); }

private:
    std::shared_ptr<StockMovementLocalDataSource> dataSource_;
};

}  // namespace reports
