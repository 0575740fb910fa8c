#pragma once

#include "features/characteristics/domain/entities/category_summary.h"
#include "features/characteristics/domain/entities/characteristic_type.h"

#include <QList>
#include <QString>

#include <optional>

// A typed product attribute defined once for the shop. The per-category fields
// (isRequired, posVisible, isHidden, displayOrder) describe it as seen from the category
// it was loaded through; read from the library they are false and 0.
struct Characteristic {
    QString id;  // creation time in epoch milliseconds
    QString internalKey;
    QString name;
    CharacteristicType type = CharacteristicType::text;
    int categoriesCount = 0;
    int productsCount = 0;
    bool isActive = true;
    bool isRequired = false;
    bool posVisible = false;
    bool isHidden = false;
    std::optional<qint64> unitId;
    int displayOrder = 0;
    int optionsCount = 0;
    QList<CategorySummary> assignedCategories;

    bool operator==(const Characteristic&) const = default;
};
