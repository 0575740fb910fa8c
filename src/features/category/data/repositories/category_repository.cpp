#include "features/category/data/repositories/category_repository.h"

CategoryRepository::CategoryRepository(std::shared_ptr<CategoryLocalDatasource> datasource)
    : datasource_(std::move(datasource)) {}

QFuture<ApiResult<QList<CategoryModel>>> CategoryRepository::getCategories() { return datasource_->getCategories(); }

QFuture<ApiResult<qint64>> CategoryRepository::addCategory(const QString& name) {
    return datasource_->addCategory(name);
}

QFuture<bool> CategoryRepository::isCategoryNameTaken(const QString& name, std::optional<qint64> excludeId) {
    return datasource_->isCategoryNameTaken(name, excludeId);
}

QFuture<ApiResult<int>> CategoryRepository::updateCategory(qint64 id, const QString& name) {
    return datasource_->updateCategory(id, name);
}

QFuture<ApiResult<int>> CategoryRepository::deleteCategory(qint64 id) { return datasource_->deleteCategory(id); }

QFuture<ApiResult<QHash<qint64, qint64>>> CategoryRepository::productCounts() { return datasource_->productCounts(); }
