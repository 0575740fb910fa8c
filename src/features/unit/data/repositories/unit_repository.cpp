#include "features/unit/data/repositories/unit_repository.h"

UnitRepository::UnitRepository(std::shared_ptr<UnitLocalDatasource> datasource)
    : datasource_(std::move(datasource)) {}

QFuture<ApiResult<QList<UnitModel>>> UnitRepository::getUnits() { return datasource_->getUnits(); }

QFuture<ApiResult<qint64>> UnitRepository::addUnit(const QString& name, const QString& symbol) {
    return datasource_->addUnit(name, symbol.trimmed());
}

QFuture<bool> UnitRepository::isUnitNameTaken(const QString& name, std::optional<qint64> excludeId) {
    return datasource_->isUnitNameTaken(name, excludeId);
}

QFuture<ApiResult<int>> UnitRepository::updateUnit(qint64 id, const QString& name, const QString& symbol) {
    return datasource_->updateUnit(id, name, symbol.trimmed());
}

QFuture<ApiResult<int>> UnitRepository::deleteUnit(qint64 id) { return datasource_->deleteUnit(id); }

QFuture<ApiResult<QHash<qint64, qint64>>> UnitRepository::productCounts() { return datasource_->productCounts(); }
