#pragma once

#include "features/characteristics/domain/entities/characteristic_type.h"

#include <QString>
#include <QStringList>

#include <optional>

struct ProductCharacteristicValueChanges;

// One product's value for one characteristic.
struct ProductCharacteristicValue {
    // The stored row's id; absent before the first save and for a value rebuilt from
    // option rows alone.
    std::optional<QString> id{};
    QString characteristicId{};
    CharacteristicType type = CharacteristicType::text;
    std::optional<QString> textVal{};
    std::optional<double> numberVal{};
    std::optional<QString> dateVal{};
    std::optional<bool> booleanVal{};
    QStringList optionIds{};

    // Fields not given keep their value, so nothing can be cleared this way.
    ProductCharacteristicValue copyWith(const ProductCharacteristicValueChanges& changes) const;

    bool operator==(const ProductCharacteristicValue&) const = default;
};

struct ProductCharacteristicValueChanges {
    std::optional<CharacteristicType> type{};
    std::optional<QString> textVal{};
    std::optional<double> numberVal{};
    std::optional<QString> dateVal{};
    std::optional<bool> booleanVal{};
    std::optional<QStringList> optionIds{};
};
