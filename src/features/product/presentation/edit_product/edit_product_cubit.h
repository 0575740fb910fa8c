#pragma once

#include "core/state/cubit.h"
#include "features/product/presentation/edit_product/edit_product_state.h"

#include <QCoro/QCoroTask>

#include <memory>

class CategoryRepository;
class SaveProductWithCharacteristicsUseCase;
class UnitRepository;

class EditProductCubit : public Cubit<EditProductState> {
    Q_OBJECT
public:
    EditProductCubit(std::shared_ptr<SaveProductWithCharacteristicsUseCase> saveUseCase,
                     std::shared_ptr<CategoryRepository> categories, std::shared_ptr<UnitRepository> units,
                     QObject* parent = nullptr);

    QCoro::Task<> loadInitialData();
    QCoro::Task<> loadForEdit(qint64 categoryId, QString productId);
    QCoro::Task<> categoryChanged(qint64 categoryId);
    void updateCharacteristicValue(ProductCharacteristicValue value);
    QCoro::Task<> updateProduct(ProductModel product);

private:
    std::shared_ptr<SaveProductWithCharacteristicsUseCase> saveUseCase_;
    std::shared_ptr<CategoryRepository> categories_;
    std::shared_ptr<UnitRepository> units_;
};
