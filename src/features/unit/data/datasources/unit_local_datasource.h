#pragma once

#include "core/utils/api_result.h"
#include "features/unit/data/models/unit_model.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class DatabaseService;

// SQL access of the units table; every call runs on the database worker. Symbols are
// stored trimmed, and one left empty as "" because the column is NOT NULL.
class UnitLocalDatasource {
public:
    explicit UnitLocalDatasource(std::shared_ptr<DatabaseService> database);

    // In the table's own order; a NULL symbol reads as "". Failure: "could not find Units".
    QFuture<ApiResult<QList<UnitModel>>> getUnits();
    // The new row id.
    QFuture<ApiResult<qint64>> addUnit(const QString& name, const QString& symbol);
    // Exact, case-sensitive match of the trimmed name; a blank name is never taken.
    // Database errors fail the future.
    QFuture<bool> isUnitNameTaken(const QString& name, std::optional<qint64> excludeId = std::nullopt);
    // The changed-row count; "Unit not found" when none.
    QFuture<ApiResult<int>> updateUnit(qint64 id, const QString& name, const QString& symbol);
    // Refused while products use the unit; "Unit not found" when nothing was deleted.
    QFuture<ApiResult<int>> deleteUnit(qint64 id);
    // How many products each unit counts; a unit without products has no entry.
    QFuture<ApiResult<QHash<qint64, qint64>>> productCounts();

private:
    std::shared_ptr<DatabaseService> database_;
};
