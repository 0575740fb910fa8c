#pragma once

#include <QString>

// The value type of a characteristic. The order is used wherever a type is turned into
// a label, an icon or a stored name by position.
enum class CharacteristicType { text, number, date, boolean, selection, multiSelection };

// The stored name (column data_type): "text", ..., "multi_selection".
QString characteristicTypeValue(CharacteristicType type);

// The reverse of characteristicTypeValue, exact and case-sensitive. Throws
// std::invalid_argument("Unknown characteristic type: <value>") for any other text.
CharacteristicType characteristicTypeFromValue(const QString& value);

// The value name ("multiSelection"), as used in text forms.
QString characteristicTypeName(CharacteristicType type);

// selection and multiSelection carry option lists.
inline bool characteristicTypeHasOptions(CharacteristicType type) {
    return type == CharacteristicType::selection || type == CharacteristicType::multiSelection;
}
