#pragma once

#include "features/characteristics/domain/entities/characteristic.h"
#include "features/characteristics/domain/entities/characteristic_option.h"
#include "features/characteristics/domain/entities/product_characteristic_value.h"

#include <QList>
#include <QMap>
#include <QString>

// Options of the selection characteristics, by characteristic id.
using OptionsByCharacteristicId = QMap<QString, QList<CharacteristicOption>>;

// What a product form needs for one category.
struct CharacteristicsFormContext {
    QList<Characteristic> characteristics;
    OptionsByCharacteristicId optionsByCharacteristicId;  // selection kinds only
};

// The same, with the product's stored values typed after their characteristics.
struct ProductCharacteristicsEditContext : CharacteristicsFormContext {
    QList<ProductCharacteristicValue> values;
};
