#pragma once

#include "features/product/domain/entities/characteristics_form_context.h"
#include "features/product/domain/entities/save_product_outcome.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <variant>

class CharacteristicsRepository;
class ProductLocalDatasource;

// Loads what the product forms need of the characteristics and saves a product with its
// values: required characteristics, then SKU, then barcode are checked, and the row and
// its values are written in one transaction. Errors of the characteristics store and of
// the SKU and barcode look-ups are not turned into outcomes: they reach the caller.
class SaveProductWithCharacteristicsUseCase {
public:
    SaveProductWithCharacteristicsUseCase(std::shared_ptr<ProductLocalDatasource> products,
                                          std::shared_ptr<CharacteristicsRepository> characteristics);

    QCoro::Task<CharacteristicsFormContext> loadCharacteristicsForCategory(qint64 categoryId);
    // Stored values of characteristics that are no longer assigned are dropped; the kept
    // ones take their characteristic's type. A failed read counts as no stored values.
    QCoro::Task<ProductCharacteristicsEditContext> loadExistingProductCharacteristics(qint64 categoryId,
                                                                                      QString productId);
    QCoro::Task<SaveProductOutcome> createProduct(QList<Characteristic> assigned,
                                                  QList<ProductCharacteristicValue> values, ProductModel product);
    QCoro::Task<SaveProductOutcome> updateProduct(QList<Characteristic> assigned,
                                                  QList<ProductCharacteristicValue> values, ProductModel product);

private:
    struct PreSaveReady {
        ProductModel product;
        QStringList assignedIds;
    };
    using PreSaveResult = std::variant<PreSaveReady, SaveProductOutcome>;

    QCoro::Task<PreSaveResult> validateAndBuildFinalProduct(QList<Characteristic> assigned,
                                                            QList<ProductCharacteristicValue> values,
                                                            ProductModel product);
    QCoro::Task<SaveProductOutcome> save(bool create, QList<Characteristic> assigned,
                                         QList<ProductCharacteristicValue> values, ProductModel product);

    std::shared_ptr<ProductLocalDatasource> products_;
    std::shared_ptr<CharacteristicsRepository> characteristics_;
};
