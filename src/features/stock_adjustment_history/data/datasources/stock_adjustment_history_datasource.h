#pragma once

#include "core/utils/api_result.h"
#include "features/stock_adjustment_history/data/models/adjustment_model.h"

#include <QFuture>

#include <memory>
#include <vector>

class DatabaseService;

namespace SQLite {
class Database;
}

namespace stock_adjustment_history {

using AdjustmentList = std::vector<AdjustmentModel>;

// Reads every stored stock adjustment with its lines; never writes.
class StockAdjustmentHistoryDatasource {
public:
    explicit StockAdjustmentHistoryDatasource(std::shared_ptr<DatabaseService> database);

    // Every adjustment, newest first. A reason that is no value name is kept as stored
    // text. Any other unreadable value (a status that is not a value name exactly, a
    // created_at that is no date and time, a line whose product has no name or SKU) fails
    // the whole load with the error's text; nothing partial is given.
    QFuture<ApiResult<AdjustmentList>> getAdjustments();

private:
    static std::vector<ProductAdjustmentModel> getAdjustmentProducts(SQLite::Database& db, const QString& adjustmentId);

    std::shared_ptr<DatabaseService> database_;
};

}  // namespace stock_adjustment_history
