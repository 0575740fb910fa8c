#pragma once

#include <QString>

#include <optional>

// One selectable value of a selection characteristic.
struct CharacteristicOption {
    QString id;  // creation time in epoch milliseconds
    QString characteristicId;
    QString value;  // unique per characteristic
    int displayOrder = 0;
    std::optional<QString> colorHex;  // RRGGBB or AARRGGBB, "#" optional
    bool isActive = true;

    bool operator==(const CharacteristicOption&) const = default;
};
