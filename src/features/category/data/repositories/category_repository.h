#pragma once

#include "features/category/data/datasources/category_local_datasource.h"

#include <memory>

// Forwards every call to the data source unchanged.
class CategoryRepository {
public:
    explicit CategoryRepository(std::shared_ptr<CategoryLocalDatasource> datasource);

    QFuture<ApiResult<QList<CategoryModel>>> getCategories();
    QFuture<ApiResult<qint64>> addCategory(const QString& name);
    QFuture<bool> isCategoryNameTaken(const QString& name, std::optional<qint64> excludeId = std::nullopt);
    QFuture<ApiResult<int>> updateCategory(qint64 id, const QString& name);
    QFuture<ApiResult<int>> deleteCategory(qint64 id);
    QFuture<ApiResult<QHash<qint64, qint64>>> productCounts();

private:
    std::shared_ptr<CategoryLocalDatasource> datasource_;
};
