#pragma once

#include "core/utils/api_result.h"
#include "features/category/data/models/category_model.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class DatabaseService;

// SQL access of the categories table; every call runs on the database worker.
class CategoryLocalDatasource {
public:
    explicit CategoryLocalDatasource(std::shared_ptr<DatabaseService> database);

    // In the table's own order. Failure: "could not find categories".
    QFuture<ApiResult<QList<CategoryModel>>> getCategories();
    // The new row id.
    QFuture<ApiResult<qint64>> addCategory(const QString& name);
    // Exact, case-sensitive match of the trimmed name; a blank name is never taken.
    // Database errors fail the future.
    QFuture<bool> isCategoryNameTaken(const QString& name, std::optional<qint64> excludeId = std::nullopt);
    // The changed-row count; "Category not found" when none.
    QFuture<ApiResult<int>> updateCategory(qint64 id, const QString& name);
    // Refused while products use the category; "Category not found" when nothing was deleted.
    QFuture<ApiResult<int>> deleteCategory(qint64 id);
    // How many products each category holds; a category without products has no entry.
    QFuture<ApiResult<QHash<qint64, qint64>>> productCounts();

private:
    std::shared_ptr<DatabaseService> database_;
};
