#include "features/stock_receipts/data/repositories/stock_entry_repository.h"

StockEntryRepository::StockEntryRepository(std::shared_ptr<StockEntryDatasource> datasource)
    : datasource_(std::move(datasource)) {}

QFuture<ApiResult<QList<StockEntryModel>>> StockEntryRepository::getEntries() { return datasource_->getEntries(); }

QFuture<ApiResult<bool>> StockEntryRepository::addEntry(StockEntryModel entry) {
    return datasource_->insertEntry(std::move(entry));
}

QFuture<ApiResult<bool>> StockEntryRepository::updateEntry(StockEntryModel entry) {
    return datasource_->updateEntry(std::move(entry));
}

QFuture<ApiResult<bool>> StockEntryRepository::deleteEntry(QString id) {
    return datasource_->deleteEntry(std::move(id));
}
