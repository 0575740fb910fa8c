#pragma once

#include "features/characteristics/data/models/sql_row.h"
#include "features/characteristics/domain/entities/characteristic.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// One characteristics row together with the extra columns the two read queries join in.
struct CharacteristicDto {
    QString id;
    QString name;
    QString internalKey;
    QString dataType;  // stored type name
    std::optional<QString> description;
    std::optional<qint64> unitId;
    int isSystem = 0;
    int isActive = 1;
    QString createdAt;
    QString updatedAt;
    std::optional<int> displayOrder;
    std::optional<int> isRequired;
    std::optional<int> posVisible;
    std::optional<int> isHidden;
    std::optional<int> categoriesCount;
    std::optional<int> productsCount;
    std::optional<int> optionsCount;
    std::optional<QString> assignedCategoriesRaw;

    // Throws std::runtime_error when a required text is missing or NULL, or a column holds
    // a value of another kind.
    static CharacteristicDto fromMap(const QVariantMap& row);
    // The ten table columns, in table order; flags as 0 and 1.
    CharacteristicsSql::ColumnValues toMap() const;
    // Throws std::invalid_argument for an unknown stored type name.
    Characteristic toDomain() const;

    // "3::Shoes||7::Bags" into categories; pieces without "::" or a readable id are skipped.
    static QList<CategorySummary> parseAssignedCategories(const std::optional<QString>& raw);
};
