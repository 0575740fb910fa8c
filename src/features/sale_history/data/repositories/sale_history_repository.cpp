#include "features/sale_history/data/repositories/sale_history_repository.h"

SaleHistoryRepository::SaleHistoryRepository(std::shared_ptr<SaleHistoryDatasource> datasource)
    : datasource_(std::move(datasource)) {}

QFuture<ApiResult<SalesHistory::SalesPageModel>> SaleHistoryRepository::getSalesPage(SalesHistory::SalesPageQuery query,
                                                                                      bool withSummary) {
    return datasource_->getSalesPage(std::move(query), withSummary);
}

QFuture<ApiResult<bool>> SaleHistoryRepository::refundSale(QString saleId) {
    return datasource_->refundSale(std::move(saleId));
}
