#pragma once

#include "core/utils/api_result.h"
#include "features/stock_receipts/data/models/stock_entry_model.h"

#include <QFuture>
#include <QList>

#include <memory>

class DatabaseService;

// Stock receipts in SQLite. Every write is one transaction that moves product stock with
// it: recording adds each line's quantity and overwrites the product's cost price; changing
// or deleting first takes the stored quantities back out (cost prices stay as they are).
// Any failure rolls the whole write back and answers the database's text.
class StockEntryDatasource {
public:
    explicit StockEntryDatasource(std::shared_ptr<DatabaseService> database);

    // Receipts with their lines, newest receipt date first.
    QFuture<ApiResult<QList<StockEntryModel>>> getEntries();
    // Refused, with nothing written, when a line names no product.
    QFuture<ApiResult<bool>> insertEntry(StockEntryModel entry);
    QFuture<ApiResult<bool>> updateEntry(StockEntryModel entry);
    QFuture<ApiResult<bool>> deleteEntry(QString id);

    // The receipt date a change writes: "YYYY-MM-DD HH:MM:SS.mmm" ("Z" after a UTC time).
    static QString changedReceiptDateText(const QDateTime& time);

private:
    std::shared_ptr<DatabaseService> database_;
};
