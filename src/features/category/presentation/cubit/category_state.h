#pragma once

#include "features/category/data/models/category_model.h"

#include <QList>
#include <QString>

#include <variant>

struct CategoryInitial {};
struct CategoryLoading {};
struct GetCategorySuccess {
    QList<CategoryModel> categories;
};
struct CategoryFailure {
    QString message;
};
struct CategoryUpdateSuccess {};
struct CategoryDeleteSuccess {};

// Every emitted state counts as new, even when equal to the previous one.
using CategoryState = std::variant<CategoryInitial, CategoryLoading, GetCategorySuccess, CategoryFailure,
                                   CategoryUpdateSuccess, CategoryDeleteSuccess>;
