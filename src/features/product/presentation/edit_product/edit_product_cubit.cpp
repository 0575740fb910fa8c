#include "features/product/presentation/edit_product/edit_product_cubit.h"

#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"

#include <QCoro/QCoroFuture>

#include <exception>

EditProductCubit::EditProductCubit(std::shared_ptr<SaveProductWithCharacteristicsUseCase> saveUseCase,
                                   std::shared_ptr<CategoryRepository> categories,
                                   std::shared_ptr<UnitRepository> units, QObject* parent)
    : ProductFormCubit(std::move(saveUseCase), std::move(categories), std::move(units), parent) {}

QCoro::Task<> EditProductCubit::loadForEdit(qint64 categoryId, QString productId) {
    auto alive = lifeGuard();
    emit(state().copyWith({.isLoading = true}));
    QString failure;
    std::optional<ProductCharacteristicsEditContext> context;
    try {
        auto task = saveUseCase_->loadExistingProductCharacteristics(categoryId, productId);
        context = co_await std::move(task);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!*alive) co_return;
    if (!context) {
        emit(state().copyWith({.isLoading = false, .error = QStringLiteral("Failed to load characteristics: ") + failure}));
        co_return;
    }
    emit(state().copyWith({.isLoading = false,
                           .categoryCharacteristics = context->characteristics,
                           .characteristicValues = context->values,
                           .characteristicOptions = context->optionsByCharacteristicId}));
}

void EditProductCubit::onUnknownCategory() {
    emit(state().copyWith({.error = QStringLiteral("Selected category is no longer available")}));
}

QCoro::Task<SaveProductOutcome> EditProductCubit::runSave(QList<Characteristic> assigned,
                                                          QList<ProductCharacteristicValue> values,
                                                          ProductModel product) {
    return saveUseCase_->updateProduct(std::move(assigned), std::move(values), std::move(product));
}
