#pragma once

#include "features/characteristics/data/models/sql_row.h"
#include "features/characteristics/domain/entities/characteristic_option.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// One characteristic_options row.
struct CharacteristicOptionDto {
    QString id;
    QString characteristicId;
    QString value;
    int displayOrder = 0;
    std::optional<QString> colorHex;
    int isActive = 1;

    // Throws std::runtime_error when id, characteristic_id or value is missing or NULL.
    static CharacteristicOptionDto fromMap(const QVariantMap& row);
    // id, characteristic_id, value, display_order, color_hex, is_active.
    CharacteristicsSql::ColumnValues toMap() const;
    CharacteristicOption toDomain() const;
};
