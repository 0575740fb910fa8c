/*
 * Maps characteristic types to their stored names and back. The switch is the one place where
 * stored spellings are written, and the reverse lookup searches through it, so the two directions
 * cannot drift apart.
 */
#include "features/characteristics/domain/entities/characteristic_type.h"

#include <stdexcept>

QString characteristicTypeValue(CharacteristicType type) {
    switch (type) {
    case CharacteristicType::text: return QStringLiteral("text");
    case CharacteristicType::number: return QStringLiteral("number");
    case CharacteristicType::date: return QStringLiteral("date");
    case CharacteristicType::boolean: return QStringLiteral("boolean");
    case CharacteristicType::selection: return QStringLiteral("selection");
    case CharacteristicType::multiSelection: return QStringLiteral("multi_selection");
    }
    // Reached only by a value outside the enumerators; it gives a null string.
    return {};
}

// A new type must be added to this list as well as to the switch, or its stored name would be
// written but throw when read back. "multi_selection" matches the last entry; "Text" matches none
// and throws.
CharacteristicType characteristicTypeFromValue(const QString& value) {
    for (auto type : {CharacteristicType::text, CharacteristicType::number, CharacteristicType::date,
                      CharacteristicType::boolean, CharacteristicType::selection, CharacteristicType::multiSelection}) {
        if (characteristicTypeValue(type) == value) return type;
    }
    throw std::invalid_argument("Unknown characteristic type: " + value.toStdString());
}

QString characteristicTypeName(CharacteristicType type) {
    // The stored value but for the one type of two words, which keeps the enum's spelling.
    if (type == CharacteristicType::multiSelection) return QStringLiteral("multiSelection");
    return characteristicTypeValue(type);
}
