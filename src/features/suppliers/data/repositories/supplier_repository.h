#pragma once

#include "features/suppliers/data/datasources/supplier_local_datasource.h"

#include <memory>

// Forwards every call to the data source unchanged.
class SupplierRepository {
public:
    explicit SupplierRepository(std::shared_ptr<SupplierLocalDatasource> datasource);

    QFuture<ApiResult<QList<SupplierModel>>> getSuppliers();
    QFuture<ApiResult<qint64>> addSupplier(SupplierModel supplier);
    QFuture<ApiResult<int>> updateSupplier(SupplierModel supplier);
    QFuture<ApiResult<int>> deleteSupplier(QString id);

private:
    std::shared_ptr<SupplierLocalDatasource> datasource_;
};
