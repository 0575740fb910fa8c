#pragma once

#include "features/pos/data/datasources/pos_datasource.h"

#include <memory>

// What the point of sale's state holders call; forwards to the data source unchanged.
class PosRepository {
public:
    explicit PosRepository(std::shared_ptr<PosDatasource> datasource);

    QFuture<ApiResult<bool>> completeSale(CartModel cart, PaymentMethod paymentMethod);
    QFuture<ApiResult<bool>> completeSale(CartModel cart, SalePayment payment, QString cashier = {});
    QFuture<ApiResult<SalesInsight>> getSalesInsight(QDate day);
    QFuture<ApiResult<SalePayment>> getSalePayment(QString saleId, PaymentMethod method);

private:
    std::shared_ptr<PosDatasource> datasource_;
};
