#pragma once

#include "core/utils/api_result.h"
#include "features/stock_adjustment/data/models/stock_adjustment_model.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class DatabaseService;

namespace SQLite {
class Database;
}

namespace till_sync {
class TillWrite;
}

namespace stock_adjustment {

// Writes a completed adjustment inside the caller's transaction: its header with the till's
// number, then per line its row and the product's stock, then its event through the
// caller's till write (made right after the transaction began). Throws NegativeStock::Refused when a product would go
// below zero and that is not allowed, and what SQLite throws; the caller's rollback undoes it.
void writeCompletedAdjustment(SQLite::Database& db, const StockAdjustmentModel& adjustment, bool allowNegativeStock,
                              till_sync::TillWrite& till);

// Writes a completed adjustment: its header, then per line its row and the product's
// stock, in one transaction. A stored draft is read back for editing, and writing an
// adjustment with that draft's id replaces the draft; a completed adjustment never changes.
class StockAdjustmentDatasource {
public:
    explicit StockAdjustmentDatasource(std::shared_ptr<DatabaseService> database);

    // Success(true) once committed; otherwise Failure with the database's text, and
    // nothing written. Unless the settings allow negative stock, an adjustment that would
    // take a product below zero is refused (NegativeStock) before anything is written. Every step is logged and the log awaited before the next one.
    QCoro::Task<ApiResult<bool>> insertStockAdjustment(StockAdjustmentModel adjustment);
    // The stored draft with that id, its lines built from the products as they stand now
    // (stock, minimum and cost), in stored order; nothing when no draft has the id.
    QCoro::Task<ApiResult<std::optional<StockAdjustmentModel>>> readDraft(QString id);
    // Stores the adjustment as a draft in place of the stored draft with its id; no stock
    // changes. Refused when a completed adjustment has the id.
    QCoro::Task<ApiResult<bool>> saveDraft(StockAdjustmentModel adjustment);

private:
    std::shared_ptr<DatabaseService> database_;
};

}  // namespace stock_adjustment
