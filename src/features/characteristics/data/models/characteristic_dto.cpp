#include "features/characteristics/data/models/characteristic_dto.h"

using namespace CharacteristicsSql;

namespace {
std::optional<int> optionalSmallInt(const QVariantMap& row, const char* key) {
    const auto value = optionalInt(row, key);
    if (!value) return std::nullopt;
    return static_cast<int>(*value);
}
}  // namespace

CharacteristicDto CharacteristicDto::fromMap(const QVariantMap& row) {
    CharacteristicDto dto;
    dto.id = requiredText(row, "id");
    dto.name = requiredText(row, "name");
    dto.internalKey = requiredText(row, "internal_key");
    dto.dataType = requiredText(row, "data_type");
    dto.createdAt = requiredText(row, "created_at");
    dto.updatedAt = requiredText(row, "updated_at");
    dto.description = optionalText(row, "description");
    dto.unitId = optionalInt(row, "unit_id");
    dto.isSystem = optionalSmallInt(row, "is_system").value_or(0);
    dto.isActive = optionalSmallInt(row, "is_active").value_or(1);
    dto.displayOrder = optionalSmallInt(row, "display_order");
    dto.isRequired = optionalSmallInt(row, "is_required");
    dto.posVisible = optionalSmallInt(row, "pos_visible");
    dto.isHidden = optionalSmallInt(row, "is_hidden");
    dto.categoriesCount = optionalSmallInt(row, "categories_count");
    dto.productsCount = optionalSmallInt(row, "products_count");
    dto.optionsCount = optionalSmallInt(row, "options_count");
    dto.assignedCategoriesRaw = optionalText(row, "assigned_categories_raw");
    return dto;
}

ColumnValues CharacteristicDto::toMap() const {
    auto orNull = [](const auto& optional) { return optional ? QVariant::fromValue(*optional) : QVariant(); };
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("internal_key"), internalKey},
        {QStringLiteral("data_type"), dataType},
        {QStringLiteral("description"), orNull(description)},
        {QStringLiteral("unit_id"), orNull(unitId)},
        {QStringLiteral("is_system"), isSystem},
        {QStringLiteral("is_active"), isActive},
        {QStringLiteral("created_at"), createdAt},
        {QStringLiteral("updated_at"), updatedAt},
    };
}

Characteristic CharacteristicDto::toDomain() const {
    Characteristic c;
    c.id = id;
    c.internalKey = internalKey;
    c.name = name;
    c.type = characteristicTypeFromValue(dataType);
    c.categoriesCount = categoriesCount.value_or(0);
    c.productsCount = productsCount.value_or(0);
    c.isActive = isActive == 1;
    c.isRequired = isRequired.value_or(0) == 1;
    c.posVisible = posVisible.value_or(0) == 1;
    c.isHidden = isHidden.value_or(0) == 1;
    c.unitId = unitId;
    c.displayOrder = displayOrder.value_or(0);
    c.optionsCount = optionsCount.value_or(0);
    c.assignedCategories = parseAssignedCategories(assignedCategoriesRaw);
    return c;
}

QList<CategorySummary> CharacteristicDto::parseAssignedCategories(const std::optional<QString>& raw) {
    QList<CategorySummary> categories;
    if (!raw || raw->isEmpty()) return categories;
    const QStringList pieces = raw->split(QStringLiteral("||"));
    for (const QString& piece : pieces) {
        const qsizetype separator = piece.indexOf(QStringLiteral("::"));
        if (separator < 0) continue;
        bool ok = false;
        const qint64 id = piece.left(separator).toLongLong(&ok);
        if (!ok) continue;
        categories.append(CategorySummary{id, piece.mid(separator + 2)});
    }
    return categories;
}
