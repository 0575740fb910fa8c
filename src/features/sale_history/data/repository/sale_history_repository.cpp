#include "features/sale_history/data/repository/sale_history_repository.h"

SaleHistoryRepository::SaleHistoryRepository(std::shared_ptr<SaleHistoryDatasource> datasource)
    : datasource_(std::move(datasource)) {}

QFuture<ApiResult<QList<SaleModel>>> SaleHistoryRepository::getSales() { return datasource_->getSales(); }
