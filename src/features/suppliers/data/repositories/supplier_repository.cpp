#include "features/suppliers/data/repositories/supplier_repository.h"

SupplierRepository::SupplierRepository(std::shared_ptr<SupplierLocalDatasource> datasource)
    : datasource_(std::move(datasource)) {}

QFuture<ApiResult<QList<SupplierModel>>> SupplierRepository::getSuppliers() { return datasource_->getSuppliers(); }

QFuture<ApiResult<qint64>> SupplierRepository::addSupplier(SupplierModel supplier) {
    return datasource_->addSupplier(std::move(supplier));
}

QFuture<ApiResult<int>> SupplierRepository::updateSupplier(SupplierModel supplier) {
    return datasource_->updateSupplier(std::move(supplier));
}

QFuture<ApiResult<int>> SupplierRepository::deleteSupplier(QString id) {
    return datasource_->deleteSupplier(std::move(id));
}
