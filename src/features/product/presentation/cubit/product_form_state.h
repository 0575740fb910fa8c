#pragma once

#include "features/category/data/models/category_model.h"
#include "features/product/data/models/product_model.h"
#include "features/product/domain/entities/characteristics_form_context.h"
#include "features/product/presentation/widgets/characteristics_load.h"
#include "features/unit/data/models/unit_model.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

struct ProductFormStateChanges;

// The add and edit pages' state: the same fields, filled the same way; only the page
// that shows it tells a new product from an update.
struct ProductFormState {
    using Changes = ProductFormStateChanges;

    bool isLoading = false;
    bool isSaving = false;
    QList<CategoryModel> categories{};
    QList<UnitModel> units{};
    QList<Characteristic> categoryCharacteristics{};
    QList<ProductCharacteristicValue> characteristicValues{};
    QMap<QString, QString> characteristicErrors{};
    OptionsByCharacteristicId characteristicOptions{};
    // The product as stored by the last successful save (added or updated).
    std::optional<ProductModel> savedProduct{};
    std::optional<QString> error{};
    std::optional<QString> skuError{};
    std::optional<QString> barcodeError{};
    // The characteristics above belong to this category once loaded; while loading or
    // after a failure they may still be an earlier category's.
    CharacteristicsLoad characteristicsLoad = CharacteristicsLoad::none;
    std::optional<qint64> characteristicsCategoryId{};
    // Kept while the load stays failed, unlike error, which shows once.
    std::optional<QString> characteristicsError{};

    // Fields not given keep their value, except the three messages, which are cleared.
    ProductFormState copyWith(const ProductFormStateChanges& changes) const;
};

struct ProductFormStateChanges {
    std::optional<bool> isLoading{};
    std::optional<bool> isSaving{};
    std::optional<QList<CategoryModel>> categories{};
    std::optional<QList<UnitModel>> units{};
    std::optional<QList<Characteristic>> categoryCharacteristics{};
    std::optional<QList<ProductCharacteristicValue>> characteristicValues{};
    std::optional<QMap<QString, QString>> characteristicErrors{};
    std::optional<OptionsByCharacteristicId> characteristicOptions{};
    std::optional<ProductModel> savedProduct{};
    std::optional<QString> error{};
    std::optional<QString> skuError{};
    std::optional<QString> barcodeError{};
    std::optional<CharacteristicsLoad> characteristicsLoad{};
    std::optional<std::optional<qint64>> characteristicsCategoryId{};
    std::optional<std::optional<QString>> characteristicsError{};
};

inline ProductFormState ProductFormState::copyWith(const ProductFormStateChanges& c) const {
    ProductFormState next = *this;
    if (c.isLoading) next.isLoading = *c.isLoading;
    if (c.isSaving) next.isSaving = *c.isSaving;
    if (c.categories) next.categories = *c.categories;
    if (c.units) next.units = *c.units;
    if (c.categoryCharacteristics) next.categoryCharacteristics = *c.categoryCharacteristics;
    if (c.characteristicValues) next.characteristicValues = *c.characteristicValues;
    if (c.characteristicErrors) next.characteristicErrors = *c.characteristicErrors;
    if (c.characteristicOptions) next.characteristicOptions = *c.characteristicOptions;
    if (c.savedProduct) next.savedProduct = c.savedProduct;
    next.error = c.error;
    next.skuError = c.skuError;
    next.barcodeError = c.barcodeError;
    if (c.characteristicsLoad) next.characteristicsLoad = *c.characteristicsLoad;
    if (c.characteristicsCategoryId) next.characteristicsCategoryId = *c.characteristicsCategoryId;
    if (c.characteristicsError) next.characteristicsError = *c.characteristicsError;
    return next;
}
