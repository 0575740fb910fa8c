#include "features/product/domain/validators/product_characteristic_form_validator.h"

#include "core/localization/localization.h"
#include <QHash>

namespace {
bool isMissing(CharacteristicType type, const ProductCharacteristicValue* value) {
    if (!value) return true;
    switch (type) {
    case CharacteristicType::text: return !value->textVal || value->textVal->trimmed().isEmpty();
    case CharacteristicType::number: return !value->numberVal.has_value();
    case CharacteristicType::date: return !value->dateVal || value->dateVal->isEmpty();
    case CharacteristicType::boolean: return !value->booleanVal.has_value();
    case CharacteristicType::selection:
    case CharacteristicType::multiSelection: return value->optionIds.isEmpty();
    }
    return true;
}
}  // namespace

QMap<QString, QString> ProductCharacteristicFormValidator::validateRequired(
    const QList<Characteristic>& characteristics, const QList<ProductCharacteristicValue>& values) {
    QHash<QString, const ProductCharacteristicValue*> byCharacteristic;
    for (const auto& value : values) byCharacteristic.insert(value.characteristicId, &value);

    QMap<QString, QString> errors;
    for (const Characteristic& characteristic : characteristics) {
        if (!characteristic.isRequired) continue;
        if (isMissing(characteristic.type, byCharacteristic.value(characteristic.id, nullptr)))
            errors.insert(characteristic.id, trKey("productForm.characteristics.required",
                                                   {{QStringLiteral("name"), characteristic.name}}));
    }
    return errors;
}
