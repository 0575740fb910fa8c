#pragma once

#include <QString>

#include <optional>

// The library statistics; a default-constructed value is the zero value shown before
// the first load.
struct CharacteristicsStats {
    int totalCharacteristics = 0;
    int activeCharacteristics = 0;
    int archivedCharacteristics = 0;
    int unusedFieldsCount = 0;
    double avgCategoriesPerCharacteristic = 0.0;
    int systemCharacteristics = 0;
    int totalOptionsCount = 0;
    int categoriesMissingCharacteristicsCount = 0;
    std::optional<QString> mostUsedCharacteristicName;
    int mostUsedCharacteristicUsageCount = 0;
    int recentlyCreatedCount = 0;

    bool operator==(const CharacteristicsStats&) const = default;
};
