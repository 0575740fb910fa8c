#include "features/pos/data/repositories/pos_repository.h"

PosRepository::PosRepository(std::shared_ptr<PosDatasource> datasource) : datasource_(std::move(datasource)) {}

QFuture<ApiResult<bool>> PosRepository::completeSale(CartModel cart, PaymentMethod paymentMethod) {
    return datasource_->completeSale(std::move(cart), paymentMethod);
}

QFuture<ApiResult<bool>> PosRepository::completeSale(CartModel cart, SalePayment payment, QString cashier) {
    return datasource_->completeSale(std::move(cart), std::move(payment), std::move(cashier));
}

QFuture<ApiResult<SalePayment>> PosRepository::getSalePayment(QString saleId, PaymentMethod method) {
    return datasource_->getSalePayment(std::move(saleId), method);
}

QFuture<ApiResult<SalesInsight>> PosRepository::getSalesInsight(QDate day) {
    return datasource_->getSalesInsight(day);
}
