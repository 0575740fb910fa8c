#pragma once

#include "features/characteristics/domain/entities/characteristic.h"
#include "features/characteristics/domain/entities/characteristic_option.h"
#include "features/characteristics/domain/entities/product_characteristic_value.h"

#include <QColor>
#include <QMap>
#include <QWidget>

#include <optional>

using CharacteristicOptionsMap = QMap<QString, QList<CharacteristicOption>>;

// One product's value for one characteristic, ready to show.
struct CharacteristicDisplayValue {
    Characteristic characteristic;
    std::optional<ProductCharacteristicValue> productValue;
    bool isEmpty = true;
    QString searchText;  // the value as text, lower-cased

    static CharacteristicDisplayValue resolve(const Characteristic& characteristic,
                                              const CharacteristicOptionsMap& optionsByCharacteristicId,
                                              const QList<ProductCharacteristicValue>& values);

    // The value drawn by type: text, number, date, a yes/no mark or option pills.
    QWidget* buildValueWidget(const CharacteristicOptionsMap& optionsByCharacteristicId, int maxLines = 1,
                              qreal valueFontSize = 13.0, QWidget* parent = nullptr) const;

    // Equal for two values whose value widgets (at the same lines and size) look the same.
    QString widgetKey(const CharacteristicOptionsMap& optionsByCharacteristicId) const;

    // Whole numbers without a fraction (12.0 gives "12"); others in their shortest form.
    static QString formatNumber(double value);
};

// "RRGGBB" or "AARRGGBB", an optional leading "#"; none for anything else.
std::optional<QColor> tryParseHexColor(const std::optional<QString>& text);

// Fixed labels and icons of a characteristic type.
// The name of a type in the display language, as filters and exports show it.
QString characteristicTypeLabel(CharacteristicType type);
QString characteristicTypeChipLabel(CharacteristicType type);
QString characteristicTypeLongLabel(CharacteristicType type);
QString characteristicTypeIcon(CharacteristicType type);

// The type in capitals on a small tile.
class CharacteristicTypeChip : public QWidget {
    Q_OBJECT
public:
    explicit CharacteristicTypeChip(CharacteristicType type, QWidget* parent = nullptr);
};

// "REQUIRED" or "OPTIONAL" in a pill.
class CharacteristicRequirementBadge : public QWidget {
    Q_OBJECT
public:
    explicit CharacteristicRequirementBadge(bool required, QWidget* parent = nullptr);
    QString text() const;

private:
    bool required_;
};
