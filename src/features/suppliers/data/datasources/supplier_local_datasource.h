#pragma once

#include "core/utils/api_result.h"
#include "features/suppliers/data/models/supplier_model.h"

#include <QFuture>
#include <QList>

#include <memory>

class DatabaseService;

// SQL of the suppliers table: one statement per call on the database worker; a failure
// carries the database's own text.
class SupplierLocalDatasource {
public:
    explicit SupplierLocalDatasource(std::shared_ptr<DatabaseService> database);

    // Newest first.
    QFuture<ApiResult<QList<SupplierModel>>> getSuppliers();
    // The new row id.
    QFuture<ApiResult<qint64>> addSupplier(SupplierModel supplier);
    // The changed-row count (0 for an unknown id).
    QFuture<ApiResult<int>> updateSupplier(SupplierModel supplier);
    // The deleted-row count; refused by the foreign key while a receipt uses the supplier.
    QFuture<ApiResult<int>> deleteSupplier(QString id);

private:
    std::shared_ptr<DatabaseService> database_;
};
