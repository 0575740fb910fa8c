#include "features/product/presentation/cubit/product_form_cubit.h"

#include "core/state/settled.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"
#include "features/unit/data/datasources/unit_local_datasource.h"

#include <QCoro/QCoroFuture>

#include <exception>

ProductFormCubit::ProductFormCubit(std::shared_ptr<SaveProductWithCharacteristicsUseCase> saveUseCase,
                                   std::shared_ptr<CategoryLocalDatasource> categories,
                                   std::shared_ptr<UnitLocalDatasource> units, QObject* parent)
    : Cubit(ProductFormState{}, parent),
      saveUseCase_(std::move(saveUseCase)),
      categories_(std::move(categories)),
      units_(std::move(units)) {}

QCoro::Task<> ProductFormCubit::loadInitialData() {
    auto alive = lifeGuard();
    emit(state().copyWith({.isLoading = true}));
    auto categoriesFuture = settled(categories_->getCategories());
    const auto categories = co_await categoriesFuture;
    if (!*alive) co_return;
    if (!categories.isSuccess()) {
        emit(state().copyWith({.isLoading = false, .error = categories.error().message}));
        co_return;
    }
    auto unitsFuture = settled(units_->getUnits());
    const auto units = co_await unitsFuture;
    if (!*alive) co_return;
    if (!units.isSuccess()) {
        emit(state().copyWith({.isLoading = false, .error = units.error().message}));
        co_return;
    }
    emit(state().copyWith({.isLoading = false, .categories = categories.data(), .units = units.data()}));
}

QCoro::Task<> ProductFormCubit::categoryChanged(qint64 categoryId) {
    bool known = false;
    for (const auto& category : state().categories) known = known || category.id == categoryId;
    if (!known) {
        onUnknownCategory();
        return []() -> QCoro::Task<> { co_return; }();
    }
    return loadCategoryCharacteristics(categoryId);
}

QCoro::Task<> ProductFormCubit::loadCategoryCharacteristics(qint64 categoryId) {
    return loadCharacteristics(categoryId, false, QString());
}

QCoro::Task<> ProductFormCubit::retryCharacteristics() {
    if (state().characteristicsLoad != CharacteristicsLoad::failed) return []() -> QCoro::Task<> { co_return; }();
    return loadCharacteristics(lastLoadCategory_, lastLoadWithStoredValues_, lastLoadProductId_);
}

QString ProductFormCubit::characteristicsNotLoadedMessage() {
    return QStringLiteral("The category's characteristics are not loaded; saving would drop the product's values. "
                          "Retry loading them first.");
}

QCoro::Task<> ProductFormCubit::loadCharacteristics(qint64 categoryId, bool withStoredValues, QString productId) {
    auto alive = lifeGuard();
    const int serial = ++loadSerial_;
    lastLoadCategory_ = categoryId;
    lastLoadWithStoredValues_ = withStoredValues;
    lastLoadProductId_ = productId;
    emit(state().copyWith({.isLoading = true,
                           .characteristicsLoad = CharacteristicsLoad::loading,
                           .characteristicsCategoryId = categoryId,
                           .characteristicsError = std::optional<QString>{}}));
    QString failure;
    std::optional<ProductCharacteristicsEditContext> context;
    try {
        if (withStoredValues) {
            auto task = saveUseCase_->loadExistingProductCharacteristics(categoryId, productId);
            context = co_await std::move(task);
        } else {
            auto task = saveUseCase_->loadCharacteristicsForCategory(categoryId);
            CharacteristicsFormContext loaded = co_await std::move(task);
            context.emplace();
            context->characteristics = std::move(loaded.characteristics);
            context->optionsByCharacteristicId = std::move(loaded.optionsByCharacteristicId);
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!*alive) co_return;
    // A later choice of category (or a retry) owns the state now.
    if (serial != loadSerial_) co_return;
    if (!context) {
        const QString message = (withStoredValues ? QStringLiteral("Failed to load characteristics: ")
                                                  : QStringLiteral("Failed to load category characteristics: ")) +
                                failure;
        emit(state().copyWith({.isLoading = false,
                               .error = message,
                               .characteristicsLoad = CharacteristicsLoad::failed,
                               .characteristicsError = message}));
        co_return;
    }
    emit(state().copyWith({.isLoading = false,
                           .categoryCharacteristics = context->characteristics,
                           .characteristicValues = context->values,
                           .characteristicOptions = context->optionsByCharacteristicId,
                           .characteristicsLoad = CharacteristicsLoad::loaded}));
}

void ProductFormCubit::updateCharacteristicValue(ProductCharacteristicValue value) {
    QList<ProductCharacteristicValue> values = state().characteristicValues;
    bool replaced = false;
    for (auto& existing : values) {
        if (existing.characteristicId == value.characteristicId) {
            existing = value;
            replaced = true;
            break;
        }
    }
    if (!replaced) values.append(value);
    emit(state().copyWith({.characteristicValues = values}));
}

QCoro::Task<> ProductFormCubit::save(ProductModel product) {
    auto alive = lifeGuard();
    // Without the chosen category's characteristics the required check cannot run, and
    // the data layer would delete every stored value the lists leave out.
    const ProductFormState& current = state();
    if (current.characteristicsLoad != CharacteristicsLoad::loaded ||
        current.characteristicsCategoryId != product.categoryId) {
        emit(current.copyWith({.error = characteristicsNotLoadedMessage()}));
        co_return;
    }
    emit(state().copyWith({.characteristicErrors = QMap<QString, QString>{}}));
    emit(state().copyWith({.isSaving = true}));
    const QList<Characteristic> assigned = state().categoryCharacteristics;
    const QList<ProductCharacteristicValue> values = state().characteristicValues;
    std::optional<SaveProductOutcome> outcome;
    QString failure;
    try {
        auto task = runSave(assigned, values, product);
        outcome = co_await std::move(task);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!*alive) co_return;
    // A look-up that threw is a failed save like any other, not a page left spinning.
    if (!outcome) outcome = SaveProductFailure{failure};
    std::visit(
        [this](const auto& o) {
            using T = std::decay_t<decltype(o)>;
            if constexpr (std::is_same_v<T, SaveProductSuccess>) {
                emit(state().copyWith({.isSaving = false, .savedProduct = o.product}));
            } else if constexpr (std::is_same_v<T, SaveProductFailure>) {
                emit(state().copyWith({.isSaving = false, .error = o.message}));
            } else if constexpr (std::is_same_v<T, SaveProductSkuConflict>) {
                emit(state().copyWith({.isSaving = false, .skuError = o.message}));
            } else if constexpr (std::is_same_v<T, SaveProductBarcodeConflict>) {
                emit(state().copyWith({.isSaving = false, .barcodeError = o.message}));
            } else {
                emit(state().copyWith({.isSaving = false, .characteristicErrors = o.errors}));
            }
        },
        *outcome);
}
