#pragma once

#include "features/characteristics/domain/entities/characteristic.h"
#include "features/characteristics/domain/entities/product_characteristic_value.h"

#include <QList>
#include <QMap>
#include <QString>

class ProductCharacteristicFormValidator {
public:
    // Characteristic id to "<name> is required" for every required characteristic left
    // empty; empty when all are filled. A later value for a characteristic replaces an
    // earlier one. A "no" answer counts as filled.
    static QMap<QString, QString> validateRequired(const QList<Characteristic>& characteristics,
                                                   const QList<ProductCharacteristicValue>& values);
};
