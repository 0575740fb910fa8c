#pragma once

#include "features/product/presentation/cubit/product_form_cubit.h"

#include <QCoro/QCoroTask>

#include <memory>

using EditProductState = ProductFormState;

class EditProductCubit : public ProductFormCubit {
    Q_OBJECT
public:
    EditProductCubit(std::shared_ptr<SaveProductWithCharacteristicsUseCase> saveUseCase,
                     std::shared_ptr<CategoryLocalDatasource> categories, std::shared_ptr<UnitLocalDatasource> units,
                     QObject* parent = nullptr);

    QCoro::Task<> loadForEdit(qint64 categoryId, QString productId);
    QCoro::Task<> updateProduct(ProductModel product) { return save(std::move(product)); }

protected:
    QCoro::Task<SaveProductOutcome> runSave(QList<Characteristic> assigned, QList<ProductCharacteristicValue> values,
                                            ProductModel product) override;
    void onUnknownCategory() override;
};
