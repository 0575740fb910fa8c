#include "features/product/presentation/cubit/edit_product_cubit.h"

#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"

EditProductCubit::EditProductCubit(std::shared_ptr<SaveProductWithCharacteristicsUseCase> saveUseCase,
                                   std::shared_ptr<CategoryLocalDatasource> categories,
                                   std::shared_ptr<UnitLocalDatasource> units, QObject* parent)
    : ProductFormCubit(std::move(saveUseCase), std::move(categories), std::move(units), parent) {}

QCoro::Task<> EditProductCubit::loadForEdit(qint64 categoryId, QString productId) {
    return loadCharacteristics(categoryId, true, std::move(productId));
}

void EditProductCubit::onUnknownCategory() {
    emit(state().copyWith({.error = QStringLiteral("Selected category is no longer available")}));
}

QCoro::Task<SaveProductOutcome> EditProductCubit::runSave(QList<Characteristic> assigned,
                                                          QList<ProductCharacteristicValue> values,
                                                          ProductModel product) {
    return saveUseCase_->updateProduct(std::move(assigned), std::move(values), std::move(product));
}
