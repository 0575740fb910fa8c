#pragma once

#include "features/unit/data/datasources/unit_local_datasource.h"

#include <memory>

// Forwards to the data source; symbols are passed on trimmed, and a symbol left empty is
// stored as "" because the column is NOT NULL.
class UnitRepository {
public:
    explicit UnitRepository(std::shared_ptr<UnitLocalDatasource> datasource);

    QFuture<ApiResult<QList<UnitModel>>> getUnits();
    QFuture<ApiResult<qint64>> addUnit(const QString& name, const QString& symbol);
    QFuture<bool> isUnitNameTaken(const QString& name, std::optional<qint64> excludeId = std::nullopt);
    QFuture<ApiResult<int>> updateUnit(qint64 id, const QString& name, const QString& symbol);
    QFuture<ApiResult<int>> deleteUnit(qint64 id);
    QFuture<ApiResult<QHash<qint64, qint64>>> productCounts();

private:
    std::shared_ptr<UnitLocalDatasource> datasource_;
};
