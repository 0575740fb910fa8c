#pragma once

#include "features/sale_history/data/datasource/sale_history_datasource.h"

#include <memory>

// What the sales history's state holder talks to; forwards the page reads and refunds unchanged.
class SaleHistoryRepository {
public:
    explicit SaleHistoryRepository(std::shared_ptr<SaleHistoryDatasource> datasource);

    QFuture<ApiResult<SalesHistory::SalesPageModel>> getSalesPage(SalesHistory::SalesPageQuery query,
                                                                   bool withSummary);
    QFuture<ApiResult<bool>> refundSale(QString saleId);

private:
    std::shared_ptr<SaleHistoryDatasource> datasource_;
};
