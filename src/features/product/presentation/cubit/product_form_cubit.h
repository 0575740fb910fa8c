#pragma once

#include "core/state/cubit.h"
#include "features/characteristics/domain/entities/characteristic.h"
#include "features/product/data/models/product_model.h"
#include "features/product/domain/entities/save_product_outcome.h"
#include "features/product/presentation/cubit/product_form_state.h"

#include <QCoro/QCoroTask>

#include <memory>

class CategoryLocalDatasource;
class SaveProductWithCharacteristicsUseCase;
class UnitLocalDatasource;

// What the add and edit pages' state holders share: loading the categories and units,
// following a category change, keeping the typed values, and turning a save's outcome
// into a state. They differ only in the save call.
class ProductFormCubit : public Cubit<ProductFormState> {
public:
    using Changes = ProductFormStateChanges;

    ProductFormCubit(std::shared_ptr<SaveProductWithCharacteristicsUseCase> saveUseCase,
                     std::shared_ptr<CategoryLocalDatasource> categories, std::shared_ptr<UnitLocalDatasource> units,
                     QObject* parent);

    QCoro::Task<> loadInitialData();
    QCoro::Task<> categoryChanged(qint64 categoryId);
    void updateCharacteristicValue(ProductCharacteristicValue value);
    // Runs the last characteristics load again (after it failed).
    QCoro::Task<> retryCharacteristics();

    // The message of a save refused because the chosen category's characteristics are
    // not loaded.
    static QString characteristicsNotLoadedMessage();

protected:
    // The use case's create or update call.
    virtual QCoro::Task<SaveProductOutcome> runSave(QList<Characteristic> assigned,
                                                    QList<ProductCharacteristicValue> values, ProductModel product) = 0;
    // A category that is not in the loaded list.
    virtual void onUnknownCategory() {}

    QCoro::Task<> save(ProductModel product);
    // Loads the characteristics of a category: marks them loading, then applies what
    // load() answers unless a later load has started meanwhile.
    QCoro::Task<> loadCharacteristics(qint64 categoryId, bool withStoredValues, QString productId);
    QCoro::Task<> loadCategoryCharacteristics(qint64 categoryId);

    std::shared_ptr<SaveProductWithCharacteristicsUseCase> saveUseCase_;
    std::shared_ptr<CategoryLocalDatasource> categories_;
    std::shared_ptr<UnitLocalDatasource> units_;

private:
    int loadSerial_ = 0;
    // How the last characteristics load was started, to run it again.
    qint64 lastLoadCategory_ = 0;
    bool lastLoadWithStoredValues_ = false;
    QString lastLoadProductId_;
};
