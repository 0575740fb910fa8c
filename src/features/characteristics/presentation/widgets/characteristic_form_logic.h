#pragma once

#include "features/characteristics/domain/entities/characteristic.h"

#include <QString>

#include <optional>

namespace characteristics {

// The pure steps of the characteristic form.
class CharacteristicFormLogic {
public:
    // "Name is required" for a name that is blank after trimming; none otherwise.
    static std::optional<QString> validateName(const QString& name);

    // The characteristic to save: a new id and, for a blank internal ID, "ATTR_" and the
    // epoch milliseconds; an edited one keeps its id, counts and (as a number) its unit.
    static Characteristic buildCharacteristic(const std::optional<Characteristic>& edited, const QString& internalId,
                                              bool isActive, const QString& name, CharacteristicType type);
};

}  // namespace characteristics
