#include "features/product/presentation/shared/product_form_cubit.h"

#include "core/state/settled.h"
#include "features/category/data/repositories/category_repository.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"
#include "features/product/presentation/add_product/add_product_state.h"
#include "features/product/presentation/edit_product/edit_product_state.h"
#include "features/unit/data/repositories/unit_repository.h"

#include <QCoro/QCoroFuture>

#include <exception>

template <typename State>
ProductFormCubit<State>::ProductFormCubit(std::shared_ptr<SaveProductWithCharacteristicsUseCase> saveUseCase,
                                          std::shared_ptr<CategoryRepository> categories,
                                          std::shared_ptr<UnitRepository> units, QObject* parent)
    : Cubit<State>(State{}, parent),
      saveUseCase_(std::move(saveUseCase)),
      categories_(std::move(categories)),
      units_(std::move(units)) {}

template <typename State>
QCoro::Task<> ProductFormCubit<State>::loadInitialData() {
    auto alive = this->lifeGuard();
    this->emit(this->state().copyWith({.isLoading = true}));
    auto categoriesFuture = settled(categories_->getCategories());
    const auto categories = co_await categoriesFuture;
    if (!*alive) co_return;
    if (!categories.isSuccess()) {
        this->emit(this->state().copyWith({.isLoading = false, .error = categories.error().message}));
        co_return;
    }
    auto unitsFuture = settled(units_->getUnits());
    const auto units = co_await unitsFuture;
    if (!*alive) co_return;
    if (!units.isSuccess()) {
        this->emit(this->state().copyWith({.isLoading = false, .error = units.error().message}));
        co_return;
    }
    this->emit(this->state().copyWith({.isLoading = false, .categories = categories.data(), .units = units.data()}));
}

template <typename State>
QCoro::Task<> ProductFormCubit<State>::categoryChanged(qint64 categoryId) {
    bool known = false;
    for (const auto& category : this->state().categories) known = known || category.id == categoryId;
    if (!known) {
        onUnknownCategory();
        return []() -> QCoro::Task<> { co_return; }();
    }
    return loadCategoryCharacteristics(categoryId);
}

template <typename State>
QCoro::Task<> ProductFormCubit<State>::loadCategoryCharacteristics(qint64 categoryId) {
    return loadCharacteristics(categoryId, false, QString());
}

template <typename State>
QCoro::Task<> ProductFormCubit<State>::retryCharacteristics() {
    if (this->state().characteristicsLoad != CharacteristicsLoad::failed)
        return []() -> QCoro::Task<> { co_return; }();
    return loadCharacteristics(lastLoadCategory_, lastLoadWithStoredValues_, lastLoadProductId_);
}

template <typename State>
QString ProductFormCubit<State>::characteristicsNotLoadedMessage() {
    return QStringLiteral("The category's characteristics are not loaded; saving would drop the product's values. "
                          "Retry loading them first.");
}

template <typename State>
QCoro::Task<> ProductFormCubit<State>::loadCharacteristics(qint64 categoryId, bool withStoredValues,
                                                            QString productId) {
    auto alive = this->lifeGuard();
    const int serial = ++loadSerial_;
    lastLoadCategory_ = categoryId;
    lastLoadWithStoredValues_ = withStoredValues;
    lastLoadProductId_ = productId;
    this->emit(this->state().copyWith({.isLoading = true,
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
        const QString message =
            (withStoredValues ? QStringLiteral("Failed to load characteristics: ")
                              : QStringLiteral("Failed to load category characteristics: ")) +
            failure;
        this->emit(this->state().copyWith({.isLoading = false,
                                           .error = message,
                                           .characteristicsLoad = CharacteristicsLoad::failed,
                                           .characteristicsError = message}));
        co_return;
    }
    this->emit(this->state().copyWith({.isLoading = false,
                                       .categoryCharacteristics = context->characteristics,
                                       .characteristicValues = context->values,
                                       .characteristicOptions = context->optionsByCharacteristicId,
                                       .characteristicsLoad = CharacteristicsLoad::loaded}));
}

template <typename State>
void ProductFormCubit<State>::updateCharacteristicValue(ProductCharacteristicValue value) {
    QList<ProductCharacteristicValue> values = this->state().characteristicValues;
    bool replaced = false;
    for (auto& existing : values) {
        if (existing.characteristicId == value.characteristicId) {
            existing = value;
            replaced = true;
            break;
        }
    }
    if (!replaced) values.append(value);
    this->emit(this->state().copyWith({.characteristicValues = values}));
}

template <typename State>
QCoro::Task<> ProductFormCubit<State>::save(ProductModel product) {
    auto alive = this->lifeGuard();
    // Without the chosen category's characteristics the required check cannot run, and
    // the data layer would delete every stored value the lists leave out.
    const State& current = this->state();
    if (current.characteristicsLoad != CharacteristicsLoad::loaded ||
        current.characteristicsCategoryId != product.categoryId) {
        this->emit(current.copyWith({.error = characteristicsNotLoadedMessage()}));
        co_return;
    }
    this->emit(this->state().copyWith({.characteristicErrors = QMap<QString, QString>{}}));
    this->emit(this->state().copyWith({.isSaving = true}));
    const QList<Characteristic> assigned = this->state().categoryCharacteristics;
    const QList<ProductCharacteristicValue> values = this->state().characteristicValues;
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
                Changes changes = savedChanges(o.product);
                changes.isSaving = false;
                this->emit(this->state().copyWith(changes));
            } else if constexpr (std::is_same_v<T, SaveProductFailure>) {
                this->emit(this->state().copyWith({.isSaving = false, .error = o.message}));
            } else if constexpr (std::is_same_v<T, SaveProductSkuConflict>) {
                this->emit(this->state().copyWith({.isSaving = false, .skuError = o.message}));
            } else if constexpr (std::is_same_v<T, SaveProductBarcodeConflict>) {
                this->emit(this->state().copyWith({.isSaving = false, .barcodeError = o.message}));
            } else {
                this->emit(this->state().copyWith({.isSaving = false, .characteristicErrors = o.errors}));
            }
        },
        *outcome);
}

template class ProductFormCubit<AddProductState>;
template class ProductFormCubit<EditProductState>;
