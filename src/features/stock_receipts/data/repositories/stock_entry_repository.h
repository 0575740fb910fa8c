#pragma once

#include "features/stock_receipts/data/datasources/stock_entry_datasource.h"

#include <memory>

// Forwards every call to the data source unchanged.
class StockEntryRepository {
public:
    explicit StockEntryRepository(std::shared_ptr<StockEntryDatasource> datasource);

    QFuture<ApiResult<QList<StockEntryModel>>> getEntries();
    QFuture<ApiResult<bool>> addEntry(StockEntryModel entry);
    QFuture<ApiResult<bool>> updateEntry(StockEntryModel entry);
    QFuture<ApiResult<bool>> deleteEntry(QString id);

private:
    std::shared_ptr<StockEntryDatasource> datasource_;
};
