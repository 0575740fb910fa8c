#include "features/characteristics/data/datasources/characteristics_local_datasource_impl.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

class CharacteristicsDatasourceTest : public ::testing::Test {
protected:
    TestDatabase db;
    CharacteristicsLocalDatasourceImpl datasource{db.shared()};

    void addCharacteristic(const std::string& id, const std::string& name, const std::string& type = "text",
                           int active = 1, const std::string& description = "NULL") {
        db.exec("INSERT INTO characteristics (id, name, internal_key, data_type, description, is_active, created_at, "
                "updated_at) VALUES ('" +
                id + "', '" + name + "', 'KEY_" + id + "', '" + type + "', " + description + ", " +
                std::to_string(active) + ", '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')");
    }
    void addCategory(int id, const std::string& name) {
        db.exec("INSERT INTO categories (id, name) VALUES (" + std::to_string(id) + ", '" + name + "')");
    }
    void link(int category, const std::string& characteristic, int order = 0, int required = 0) {
        db.exec("INSERT INTO category_characteristics (category_id, characteristic_id, display_order, is_required, "
                "pos_visible, is_hidden) VALUES (" +
                std::to_string(category) + ", '" + characteristic + "', " + std::to_string(order) + ", " +
                std::to_string(required) + ", 1, 0)");
    }
    QStringList names(const QList<CharacteristicDto>& rows) {
        QStringList result;
        for (const auto& row : rows) result << row.name;
        return result;
    }
};

}  // namespace

TEST_F(CharacteristicsDatasourceTest, SearchMatchesLikeWildcardsLiterally) {
    addCharacteristic("1", "50% cotton");
    addCharacteristic("2", "500 grams");
    addCharacteristic("3", "a_b");
    addCharacteristic("4", "axb");
    addCharacteristic("5", "back\\slash");
    struct Case {
        QString search;
        QStringList expected;
    };
    const Case cases[] = {
        {"50%", {"50% cotton"}},
        {"a_b", {"a_b"}},
        {"\\", {"back\\slash"}},
        {"A_B", {"a_b"}},  // LIKE ignores ASCII case
        {"", {"50% cotton", "500 grams", "a_b", "axb", "back\\slash"}},
    };
    for (const auto& c : cases) {
        const auto rows = TestEnv::wait(datasource.getLibraryCharacteristics(1, 50, c.search, "manual", {}, {}, {}));
        EXPECT_EQ(names(rows), c.expected) << c.search.toStdString();
        EXPECT_EQ(TestEnv::wait(datasource.getLibraryCharacteristicsCount(c.search, {}, {}, {})), c.expected.size());
    }
}

TEST_F(CharacteristicsDatasourceTest, PagesByNameAndCountsUnderEveryFilter) {
    for (int i = 0; i < 30; ++i) {
        const std::string n = std::to_string(100 + i);
        addCharacteristic(n, "Field " + n, i % 3 == 0 ? "number" : "text", i % 5 == 0 ? 0 : 1);
    }
    addCategory(1, "Shoes");
    link(1, "100");
    link(1, "103");

    const auto third = TestEnv::wait(datasource.getLibraryCharacteristics(3, 12, "", "manual", {}, {}, {}));
    ASSERT_EQ(third.size(), 6);
    EXPECT_EQ(third.first().name, "Field 124");  // 24 skipped

    struct Case {
        QString search;
        std::optional<QString> type;
        std::optional<bool> active;
        std::optional<qint64> category;
        int expected;
    };
    const Case cases[] = {
        {"Field 1", {}, {}, {}, 30}, {"", QString("number"), {}, {}, 10},
        {"", {}, false, {}, 6},      {"", QString("number"), true, {}, 8},
        {"", {}, {}, 1, 2},          {"12", {}, {}, {}, 11},
    };
    for (const auto& c : cases) {
        const int count =
            TestEnv::wait(datasource.getLibraryCharacteristicsCount(c.search, c.type, c.active, c.category));
        EXPECT_EQ(count, c.expected) << c.search.toStdString();
        int listed = 0;
        for (int page = 1; page <= 4; ++page)
            listed += TestEnv::wait(datasource.getLibraryCharacteristics(page, 12, c.search, "manual", c.type, c.active,
                                                                         c.category))
                          .size();
        EXPECT_EQ(listed, count);
    }

    const auto linked = TestEnv::wait(datasource.getLibraryCharacteristics(1, 12, "Field 100", "manual", {}, {}, {}));
    ASSERT_EQ(linked.size(), 1);
    EXPECT_EQ(linked.first().categoriesCount, 1);
    EXPECT_EQ(linked.first().assignedCategoriesRaw, QString("1::Shoes"));
}

TEST_F(CharacteristicsDatasourceTest, StatisticsOfAnEmptyAndAFilledDatabase) {
    QVariantMap stats = TestEnv::wait(datasource.getCharacteristicsStats());
    EXPECT_EQ(stats["totalCharacteristics"].toInt(), 0);
    EXPECT_EQ(stats["avgCategoriesPerCharacteristic"].toDouble(), 0.0);
    EXPECT_TRUE(stats["mostUsedCharacteristicName"].isNull());
    EXPECT_EQ(stats["mostUsedCharacteristicUsageCount"].toInt(), 0);

    addCharacteristic("1", "Color", "selection");
    addCharacteristic("2", "Size", "text", 0);
    addCategory(1, "Shoes");
    addCategory(2, "Bags");
    addCategory(3, "Empty");
    link(1, "1");
    link(2, "1");
    link(1, "2");
    db.exec(
        "INSERT INTO characteristic_options (id, characteristic_id, value, is_active) VALUES ('o1', '1', 'Red', 1), "
        "('o2', '1', 'Blue', 0)");
    stats = TestEnv::wait(datasource.getCharacteristicsStats());
    EXPECT_EQ(stats["totalCharacteristics"].toInt(), 2);
    EXPECT_EQ(stats["activeCharacteristics"].toInt(), 1);
    EXPECT_EQ(stats["archivedCharacteristics"].toInt(), 1);
    EXPECT_EQ(stats["unusedFieldsCount"].toInt(), 0);
    EXPECT_DOUBLE_EQ(stats["avgCategoriesPerCharacteristic"].toDouble(), 1.5);
    EXPECT_EQ(stats["totalOptionsCount"].toInt(), 2);
    EXPECT_EQ(stats["categoriesMissingCharacteristicsCount"].toInt(), 1);
    EXPECT_EQ(stats["mostUsedCharacteristicName"].toString(), "Color");
    EXPECT_EQ(stats["mostUsedCharacteristicUsageCount"].toInt(), 2);
}

TEST_F(CharacteristicsDatasourceTest, ArchivingKeepsRowsAndIgnoresUnknownIds) {
    addCharacteristic("1", "Color");
    addCharacteristic("2", "Size");
    TestEnv::wait(datasource.deleteCharacteristic("1"));
    TestEnv::wait(datasource.deleteCharacteristic("missing"));
    TestEnv::wait(datasource.archiveCharacteristics({"2", "missing"}));
    EXPECT_EQ(db.count("characteristics"), 2);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM characteristics WHERE is_active = 0"), "2");
    EXPECT_NE(db.scalar("SELECT updated_at FROM characteristics WHERE id = '1'"), "2025-01-01T00:00:00.000");
}

TEST_F(CharacteristicsDatasourceTest, SavingInsertsThenUpdatesButKeepsCreationAndSystemFlag) {
    CharacteristicDto dto;
    dto.id = "10";
    dto.name = "Weight";
    dto.internalKey = "WEIGHT";
    dto.dataType = "number";
    dto.description = "old";
    dto.createdAt = "2025-01-01T00:00:00.000";
    dto.updatedAt = dto.createdAt;
    TestEnv::wait(datasource.saveCharacteristic(dto));
    db.exec("UPDATE characteristics SET is_system = 1 WHERE id = '10'");

    dto.name = "Net weight";
    dto.description = std::nullopt;
    dto.createdAt = "2030-01-01T00:00:00.000";
    dto.updatedAt = "2030-01-01T00:00:00.000";
    dto.isSystem = 0;
    TestEnv::wait(datasource.saveCharacteristic(dto));
    EXPECT_EQ(db.scalar("SELECT name || '|' || created_at || '|' || is_system || '|' || updated_at || '|' || "
                        "IFNULL(description, 'NULL') FROM characteristics WHERE id = '10'"),
              "Net weight|2025-01-01T00:00:00.000|1|2030-01-01T00:00:00.000|NULL");
    const QString log = TestEnv::readDebugLog();
    EXPECT_TRUE(log.contains(
        "CharacteristicsLocalDatasource.saveCharacteristic: id=10, name=Net weight, type=number, unitId=null"));
    EXPECT_TRUE(log.contains("CharacteristicsLocalDatasource.saveCharacteristic: OK id=10"));

    CharacteristicDto clash = dto;
    clash.id = "11";
    EXPECT_THROW(TestEnv::wait(datasource.saveCharacteristic(clash)), std::exception);
    EXPECT_EQ(db.count("characteristics"), 1);
}

TEST_F(CharacteristicsDatasourceTest, AssignedCharacteristicsCarryLinkFlagsAndSkipArchivedOnes) {
    addCharacteristic("1", "Color", "selection");
    addCharacteristic("2", "Size");
    addCharacteristic("3", "Old", "text", 0);
    addCategory(7, "Shoes");
    link(7, "1", 2, 1);
    link(7, "2", 1, 0);
    link(7, "3", 0, 0);
    db.exec(
        "INSERT INTO characteristic_options (id, characteristic_id, value, is_active) VALUES ('o1', '1', 'Red', 1), "
        "('o2', '1', 'Blue', 0)");
    const auto rows = TestEnv::wait(datasource.getAssignedCharacteristics("7"));
    ASSERT_EQ(names(rows), QStringList({"Size", "Color"}));
    const Characteristic color = rows[1].toDomain();
    EXPECT_TRUE(color.isRequired);
    EXPECT_TRUE(color.posVisible);
    EXPECT_EQ(color.displayOrder, 2);
    EXPECT_EQ(color.optionsCount, 1);
    EXPECT_TRUE(color.assignedCategories.isEmpty());
    EXPECT_TRUE(TestEnv::wait(datasource.getAssignedCharacteristics("8")).isEmpty());
}

TEST_F(CharacteristicsDatasourceTest, OptionsAreReplacedByValueAndArchivedNotListed) {
    addCharacteristic("1", "Color", "selection");
    CharacteristicOptionDto red{"o1", "1", "Red", 2, std::nullopt, 1};
    CharacteristicOptionDto blue{"o2", "1", "Blue", 1, QString("#0000FF"), 1};
    TestEnv::wait(datasource.saveCharacteristicOption(red));
    TestEnv::wait(datasource.saveCharacteristicOption(blue));
    TestEnv::wait(
        datasource.saveCharacteristicOption({"o3", "1", "Red", 5, std::nullopt, 1}));  // same value: replaces o1
    auto options = TestEnv::wait(datasource.getCharacteristicOptions("1"));
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[0].id, "o2");
    EXPECT_EQ(options[1].id, "o3");
    TestEnv::wait(datasource.archiveCharacteristicOption("o2"));
    options = TestEnv::wait(datasource.getCharacteristicOptions("1"));
    ASSERT_EQ(options.size(), 1);
    EXPECT_EQ(options[0].value, "Red");

    // A chosen option cannot be replaced away from under a product.
    db.exec(
        "INSERT INTO categories (id, name) VALUES (1, 'C'); INSERT INTO units (id, name, symbol) VALUES (1, 'U', 'u');"
        "INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price) VALUES "
        "('p1', 'P', 'S1', 1, 1, 1, 1);"
        "INSERT INTO product_characteristic_options (id, product_id, characteristic_id, characteristic_option_id) "
        "VALUES ('x', 'p1', '1', 'o3')");
    EXPECT_THROW(TestEnv::wait(datasource.saveCharacteristicOption({"o4", "1", "Red", 0, std::nullopt, 1})),
                 std::exception);
    EXPECT_EQ(db.scalar("SELECT id FROM characteristic_options WHERE value = 'Red'"), "o3");
}

TEST_F(CharacteristicsDatasourceTest, SyncingCategoriesAddsAndRemovesOnlyTheDifference) {
    addCharacteristic("1", "Color");
    for (int id : {1, 2, 3}) addCategory(id, "C" + std::to_string(id));
    link(1, "1", 4, 1);
    link(2, "1");

    TestEnv::wait(datasource.syncCharacteristicCategories("1", {1, 3}));
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(category_id || ':' || display_order || ':' || is_required || ':' || "
                        "pos_visible || ':' || is_hidden, ',') FROM (SELECT * FROM category_characteristics "
                        "ORDER BY category_id)"),
              "1:4:1:1:0,3:999:0:1:0");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM category_characteristics WHERE id IS NULL"), "2");

    TestEnv::wait(datasource.syncCharacteristicCategories("1", {3, 1}));
    TestEnv::wait(datasource.syncCharacteristicCategories("1", {}));
    EXPECT_EQ(db.count("category_characteristics"), 0);

    const QString log = TestEnv::readDebugLog();
    EXPECT_TRUE(log.contains("syncCharacteristicCategories: characteristicId=1, desiredCategoryIds={1, 3}"));
    EXPECT_TRUE(log.contains("syncCharacteristicCategories: characteristicId=1, added=1, removed=1"));
    EXPECT_TRUE(log.contains("syncCharacteristicCategories: characteristicId=1, added=0, removed=0"));
    EXPECT_TRUE(log.contains("syncCharacteristicCategories: characteristicId=1, desiredCategoryIds={}"));
    EXPECT_TRUE(log.contains("syncCharacteristicCategories: characteristicId=1, added=0, removed=2"));
}

TEST_F(CharacteristicsDatasourceTest, SyncingRollsBackWhenALinkCannotBeWritten) {
    addCharacteristic("1", "Color");
    addCategory(1, "C1");
    link(1, "1");
    EXPECT_THROW(TestEnv::wait(datasource.syncCharacteristicCategories("1", {99})), std::exception);
    EXPECT_EQ(db.scalar("SELECT category_id FROM category_characteristics"), "1");
}
