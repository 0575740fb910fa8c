#pragma once

#include "features/product/data/models/product_model.h"

#include <QMap>
#include <QString>

#include <variant>

struct SaveProductSuccess {
    ProductModel product;  // as saved, with its characteristic values
};
struct SaveProductFailure {
    QString message;  // the data access's failure message
};
struct SaveProductSkuConflict {
    QString message = QStringLiteral("This SKU is already used by another product");
};
struct SaveProductBarcodeConflict {
    QString message = QStringLiteral("This barcode is already used by another product");
};
struct SaveProductValidationFailure {
    QMap<QString, QString> errors;  // characteristic id to "<name> is required"
};

using SaveProductOutcome = std::variant<SaveProductSuccess, SaveProductFailure, SaveProductSkuConflict,
                                        SaveProductBarcodeConflict, SaveProductValidationFailure>;
