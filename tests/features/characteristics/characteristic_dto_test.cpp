#include "features/characteristics/data/models/characteristic_dto.h"
#include "features/characteristics/data/models/characteristic_option_dto.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
QVariantMap baseRow() {
    return {{"id", "1700000000000"},
            {"name", "Color"},
            {"internal_key", "ATTR_1700000000000"},
            {"data_type", "selection"},
            {"created_at", "2025-01-01T10:00:00.000"},
            {"updated_at", "2025-01-01T10:00:00.000"}};
}
}  // namespace

TEST(CharacteristicDto, ParsesAssignedCategories) {
    struct Case {
        const char* raw;
        QList<CategorySummary> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"3::Shoes||7::Bags::Sale", {{3, "Shoes"}, {7, "Bags::Sale"}}},
        {"x||::Foo||a::B||5::", {{5, ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharacteristicDto::parseAssignedCategories(QString::fromUtf8(c.raw)), c.expected) << c.raw;
    EXPECT_TRUE(CharacteristicDto::parseAssignedCategories(std::nullopt).isEmpty());
}

TEST(CharacteristicDto, NullFlagsTakeTheirDefaultsAndLinkFieldsReadFalse) {
    QVariantMap row = baseRow();
    row.insert("is_active", QVariant());
    row.insert("is_system", QVariant());
    const CharacteristicDto dto = CharacteristicDto::fromMap(row);
    EXPECT_EQ(dto.isActive, 1);
    EXPECT_EQ(dto.isSystem, 0);
    const Characteristic c = dto.toDomain();
    EXPECT_TRUE(c.isActive);
    EXPECT_FALSE(c.isRequired);
    EXPECT_EQ(c.displayOrder, 0);
    EXPECT_EQ(c.type, CharacteristicType::selection);
    EXPECT_TRUE(c.assignedCategories.isEmpty());
}

TEST(CharacteristicDto, RejectsUnknownTypesAndMissingTexts) {
    QVariantMap row = baseRow();
    row["data_type"] = "Multi_Selection";
    try {
        CharacteristicDto::fromMap(row).toDomain();
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unknown characteristic type: Multi_Selection");
    }
    row = baseRow();
    row["created_at"] = QVariant();
    EXPECT_THROW(CharacteristicDto::fromMap(row), std::runtime_error);
    row = baseRow();
    row.remove("name");
    EXPECT_THROW(CharacteristicDto::fromMap(row), std::runtime_error);
}

TEST(CharacteristicDto, WritesTheTenColumnsInOrder) {
    CharacteristicDto dto = CharacteristicDto::fromMap(baseRow());
    dto.unitId = 4;
    QStringList names;
    for (const auto& [name, value] : dto.toMap()) names << name;
    EXPECT_EQ(names, QStringList({"id", "name", "internal_key", "data_type", "description", "unit_id", "is_system",
                                  "is_active", "created_at", "updated_at"}));
    EXPECT_TRUE(dto.toMap()[4].second.isNull());
    EXPECT_EQ(dto.toMap()[5].second.toLongLong(), 4);
}

TEST(CharacteristicOptionDto, ReadsDefaultsForNullOrderAndActiveFlag) {
    const QVariantMap row{{"id", "1"},
                          {"characteristic_id", "9"},
                          {"value", "Red"},
                          {"display_order", QVariant()},
                          {"is_active", QVariant()}};
    const CharacteristicOption option = CharacteristicOptionDto::fromMap(row).toDomain();
    EXPECT_EQ(option.displayOrder, 0);
    EXPECT_TRUE(option.isActive);
    EXPECT_FALSE(option.colorHex.has_value());
    EXPECT_THROW(CharacteristicOptionDto::fromMap({{"id", "1"}, {"characteristic_id", "9"}}), std::runtime_error);
}

TEST(CharacteristicType, StoredNamesRoundTrip) {
    for (auto type : {CharacteristicType::text, CharacteristicType::number, CharacteristicType::date,
                      CharacteristicType::boolean, CharacteristicType::selection, CharacteristicType::multiSelection})
        EXPECT_EQ(characteristicTypeFromValue(characteristicTypeValue(type)), type);
    EXPECT_EQ(characteristicTypeValue(CharacteristicType::multiSelection), "multi_selection");
}
