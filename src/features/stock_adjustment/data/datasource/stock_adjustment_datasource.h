#pragma once

#include "core/networking/api_result.h"
#include "features/stock_adjustment/data/models/stock_adjustment_model.h"

#include <QCoro/QCoroTask>

#include <memory>

class DatabaseService;

namespace StockAdjustment {

// Writes a completed adjustment: its header, then per line its row and the product's
// stock, in one transaction. Reads nothing; never changes a written adjustment.
class StockAdjustmentDatasource {
public:
    explicit StockAdjustmentDatasource(std::shared_ptr<DatabaseService> database);

    // Success(true) once committed; otherwise Failure with the database's text, and
    // nothing written. Unless the settings allow negative stock, an adjustment that would
    // take a product below zero is refused (NegativeStock) before anything is written. Every step is logged and the log awaited before the next one.
    QCoro::Task<ApiResult<bool>> insertStockAdjustment(StockAdjustmentModel adjustment);

private:
    std::shared_ptr<DatabaseService> database_;
};

}  // namespace StockAdjustment
