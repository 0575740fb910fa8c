#pragma once

#include "features/sale_history/data/datasources/sale_history_datasource.h"

#include <memory>

// What the sales history's state holder talks to; forwards the page reads and refunds unchanged.
class SaleHistoryRepository {
public:
    explicit SaleHistoryRepository(std::shared_ptr<SaleHistoryDatasource> datasource);

    QFuture<ApiResult<SalesHistory::SalesPageModel>> getSalesPage(SalesHistory::SalesPageQuery query,
                                                                   bool withSummary);
    QFuture<ApiResult<SalesHistory::SalesPageModel>> getSalesFigures(SalesHistory::SalesPageQuery query,
                                                                      std::shared_ptr<const std::atomic<bool>> stop) {
        return datasource_->getSalesFigures(std::move(query), std::move(stop));
    }
    QFuture<ApiResult<bool>> refundSale(QString saleId);
    QFuture<ApiResult<bool>> refundLines(QString saleId, QList<SaleRefundPart> parts) {
        return datasource_->refundLines(std::move(saleId), std::move(parts));
    }

    QFuture<ApiResult<SaleHistoryDatasource::ExportBatch>> getExportBatch(
        SalesHistory::SalesPageQuery query, std::optional<SaleHistoryDatasource::ExportPosition> after, int size) {
        return datasource_->getExportBatch(std::move(query), std::move(after), size);
    }

private:
    std::shared_ptr<SaleHistoryDatasource> datasource_;
};
