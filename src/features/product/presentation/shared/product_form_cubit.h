#pragma once

#include "core/state/cubit.h"
#include "features/characteristics/domain/entities/characteristic.h"
#include "features/product/data/models/product_model.h"
#include "features/product/domain/entities/save_product_outcome.h"

#include <QCoro/QCoroTask>

#include <memory>

class CategoryRepository;
class SaveProductWithCharacteristicsUseCase;
class UnitRepository;

// What the add and edit pages' state holders share: loading the categories and units,
// following a category change, keeping the typed values, and turning a save's outcome
// into a state. They differ in the save call and where the saved product goes.
// Instantiated for AddProductState and EditProductState only.
template <typename State>
class ProductFormCubit : public Cubit<State> {
public:
    using Changes = typename State::Changes;

    ProductFormCubit(std::shared_ptr<SaveProductWithCharacteristicsUseCase> saveUseCase,
                     std::shared_ptr<CategoryRepository> categories, std::shared_ptr<UnitRepository> units,
                     QObject* parent);

    QCoro::Task<> loadInitialData();
    QCoro::Task<> categoryChanged(qint64 categoryId);
    void updateCharacteristicValue(ProductCharacteristicValue value);

protected:
    // The use case's create or update call.
    virtual QCoro::Task<SaveProductOutcome> runSave(QList<Characteristic> assigned,
                                                     QList<ProductCharacteristicValue> values, ProductModel product) = 0;
    virtual Changes savedChanges(const ProductModel& saved) const = 0;
    // A category that is not in the loaded list.
    virtual void onUnknownCategory() {}

    QCoro::Task<> save(ProductModel product);

    std::shared_ptr<SaveProductWithCharacteristicsUseCase> saveUseCase_;
    std::shared_ptr<CategoryRepository> categories_;
    std::shared_ptr<UnitRepository> units_;
};
