#pragma once

#include "core/state/cubit.h"
#include "features/product/presentation/add_product/add_product_state.h"

#include <QCoro/QCoroTask>

#include <memory>

class CategoryRepository;
class SaveProductWithCharacteristicsUseCase;
class UnitRepository;

class AddProductCubit : public Cubit<AddProductState> {
    Q_OBJECT
public:
    AddProductCubit(std::shared_ptr<SaveProductWithCharacteristicsUseCase> saveUseCase,
                    std::shared_ptr<CategoryRepository> categories, std::shared_ptr<UnitRepository> units,
                    QObject* parent = nullptr);

    QCoro::Task<> loadInitialData();
    QCoro::Task<> categoryChanged(qint64 categoryId);
    void updateCharacteristicValue(ProductCharacteristicValue value);
    QCoro::Task<> addProduct(ProductModel product);

private:
    std::shared_ptr<SaveProductWithCharacteristicsUseCase> saveUseCase_;
    std::shared_ptr<CategoryRepository> categories_;
    std::shared_ptr<UnitRepository> units_;
};
