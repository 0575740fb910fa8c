#include "features/product/presentation/add_product/add_product_cubit.h"

#include "features/category/data/repositories/category_repository.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"
#include "features/unit/data/repositories/unit_repository.h"

#include <QCoro/QCoroFuture>

#include <exception>

AddProductCubit::AddProductCubit(std::shared_ptr<SaveProductWithCharacteristicsUseCase> saveUseCase,
                                 std::shared_ptr<CategoryRepository> categories,
                                 std::shared_ptr<UnitRepository> units, QObject* parent)
    : Cubit(AddProductState{}, parent),
      saveUseCase_(std::move(saveUseCase)),
      categories_(std::move(categories)),
      units_(std::move(units)) {}

QCoro::Task<> AddProductCubit::loadInitialData() {
    auto alive = lifeGuard();
    emit(state().copyWith({.isLoading = true}));
    auto categoriesFuture = categories_->getCategories();
    const auto categories = co_await categoriesFuture;
    if (!*alive) co_return;
    if (!categories.isSuccess()) {
        emit(state().copyWith({.isLoading = false, .error = categories.error().message}));
        co_return;
    }
    auto unitsFuture = units_->getUnits();
    const auto units = co_await unitsFuture;
    if (!*alive) co_return;
    if (!units.isSuccess()) {
        emit(state().copyWith({.isLoading = false, .error = units.error().message}));
        co_return;
    }
    emit(state().copyWith({.isLoading = false, .categories = categories.data(), .units = units.data()}));
}

QCoro::Task<> AddProductCubit::categoryChanged(qint64 categoryId) {
    auto alive = lifeGuard();
    bool known = false;
    for (const auto& category : state().categories) known = known || category.id == categoryId;
    if (!known) co_return;
    emit(state().copyWith({.isLoading = true}));
    QString failure;
    std::optional<CharacteristicsFormContext> context;
    try {
        auto task = saveUseCase_->loadCharacteristicsForCategory(categoryId);
        context = co_await std::move(task);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!*alive) co_return;
    if (!context) {
        emit(state().copyWith(
            {.isLoading = false, .error = QStringLiteral("Failed to load category characteristics: ") + failure}));
        co_return;
    }
    emit(state().copyWith({.isLoading = false,
                           .categoryCharacteristics = context->characteristics,
                           .characteristicValues = QList<ProductCharacteristicValue>{},
                           .characteristicOptions = context->optionsByCharacteristicId}));
}

void AddProductCubit::updateCharacteristicValue(ProductCharacteristicValue value) {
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

QCoro::Task<> AddProductCubit::addProduct(ProductModel product) {
    auto alive = lifeGuard();
    emit(state().copyWith({.characteristicErrors = QMap<QString, QString>{}}));
    emit(state().copyWith({.isSaving = true}));
    const QList<Characteristic> assigned = state().categoryCharacteristics;
    const QList<ProductCharacteristicValue> values = state().characteristicValues;
    std::optional<SaveProductOutcome> outcome;
    QString failure;
    try {
        auto task = saveUseCase_->createProduct(assigned, values, product);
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
                emit(state().copyWith({.isSaving = false, .product = o.product}));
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
