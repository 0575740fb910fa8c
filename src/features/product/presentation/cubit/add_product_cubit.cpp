#include "features/product/presentation/cubit/add_product_cubit.h"

#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"

AddProductCubit::AddProductCubit(std::shared_ptr<SaveProductWithCharacteristicsUseCase> saveUseCase,
                                 std::shared_ptr<CategoryLocalDatasource> categories,
                                 std::shared_ptr<UnitLocalDatasource> units, QObject* parent)
    : ProductFormCubit(std::move(saveUseCase), std::move(categories), std::move(units), parent) {}

QCoro::Task<SaveProductOutcome> AddProductCubit::runSave(QList<Characteristic> assigned,
                                                         QList<ProductCharacteristicValue> values,
                                                         ProductModel product) {
    return saveUseCase_->createProduct(std::move(assigned), std::move(values), std::move(product));
}
