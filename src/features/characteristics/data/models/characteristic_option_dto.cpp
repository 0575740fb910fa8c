#include "features/characteristics/data/models/characteristic_option_dto.h"

using namespace CharacteristicsSql;

CharacteristicOptionDto CharacteristicOptionDto::fromMap(const QVariantMap& row) {
    CharacteristicOptionDto dto;
    dto.id = requiredText(row, "id");
    dto.characteristicId = requiredText(row, "characteristic_id");
    dto.value = requiredText(row, "value");
    dto.displayOrder = static_cast<int>(optionalInt(row, "display_order").value_or(0));
    dto.colorHex = optionalText(row, "color_hex");
    dto.isActive = static_cast<int>(optionalInt(row, "is_active").value_or(1));
    return dto;
}

ColumnValues CharacteristicOptionDto::toMap() const {
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("characteristic_id"), characteristicId},
        {QStringLiteral("value"), value},
        {QStringLiteral("display_order"), displayOrder},
        {QStringLiteral("color_hex"), colorHex ? QVariant(*colorHex) : QVariant()},
        {QStringLiteral("is_active"), isActive},
    };
}

CharacteristicOption CharacteristicOptionDto::toDomain() const {
    return CharacteristicOption{id, characteristicId, value, displayOrder, colorHex, isActive == 1};
}
