#include "features/characteristics/data/datasources/characteristics_local_datasource_impl.h"
#include "features/characteristics/data/repositories/characteristics_repository_impl.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class CharacteristicsRepositoryTest : public ::testing::Test {
protected:
    TestDatabase db;
    CharacteristicsRepositoryImpl impl{std::make_shared<CharacteristicsLocalDatasourceImpl>(db.shared())};
    CharacteristicsRepository& repository = impl;  // callers see the interface and its defaults
};

}  // namespace

TEST_F(CharacteristicsRepositoryTest, SavesARecordAsARowAndReadsItBack) {
    db.exec("INSERT INTO units (id, name, symbol) VALUES (3, 'Gram', 'g')");
    Characteristic weight;
    weight.id = "1700000000001";
    weight.internalKey = "ATTR_1700000000001";
    weight.name = "Weight";
    weight.type = CharacteristicType::multiSelection;
    weight.unitId = 3;
    weight.isActive = false;
    TestEnv::wait(repository.saveCharacteristic(weight));
    EXPECT_EQ(db.scalar("SELECT data_type || '|' || is_active || '|' || is_system || '|' || unit_id || '|' || "
                        "IFNULL(description, 'NULL') FROM characteristics"),
              "multi_selection|0|0|3|NULL");
    EXPECT_EQ(db.scalar("SELECT length(created_at) >= 23 AND instr(created_at, 'T') = 11 FROM characteristics"), "1");

    const auto archived =
        TestEnv::wait(repository.getLibraryCharacteristics(1, 12, "", CharacteristicType::multiSelection, false));
    ASSERT_EQ(archived.size(), 1);
    EXPECT_EQ(archived[0].name, "Weight");
    EXPECT_EQ(archived[0].unitId, 3);
    EXPECT_EQ(TestEnv::wait(repository.getLibraryCharacteristicsCount("", CharacteristicType::text)), 0);

    TestEnv::wait(repository.saveCharacteristicOption({"o1", weight.id, "Heavy", 0, std::nullopt, true}));
    const auto options = TestEnv::wait(repository.getCharacteristicOptions(weight.id));
    ASSERT_EQ(options.size(), 1);
    EXPECT_EQ(options[0].value, "Heavy");
}

TEST_F(CharacteristicsRepositoryTest, LogsAFailureAndRethrowsTheSameError) {
    db.exec("INSERT INTO characteristics (id, name, internal_key, data_type, created_at, updated_at) "
            "VALUES ('1', 'Odd', 'K', 'Multi_Selection', 'x', 'x')");
    try {
        TestEnv::wait(repository.getLibraryCharacteristics(1, 12, ""));
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Unknown characteristic type: Multi_Selection");
    }
    EXPECT_TRUE(TestEnv::readDebugLog().contains(
        "CharacteristicsRepositoryImpl.getLibraryCharacteristics failed: Unknown characteristic type: Multi_Selection"));

    db.exec("DROP TABLE category_characteristics");
    EXPECT_THROW(TestEnv::wait(repository.getAssignedCharacteristics("1")), std::exception);
    EXPECT_TRUE(TestEnv::readDebugLog().contains("CharacteristicsRepositoryImpl.getAssignedCharacteristics failed: "));
}

TEST(CharacteristicsStatsMap, ReadsAbsentValuesAsZeroAndWholeAveragesAsReals) {
    CharacteristicsStats stats = CharacteristicsRepositoryImpl::statsFromMap(
        {{"totalCharacteristics", qint64(4)}, {"avgCategoriesPerCharacteristic", qint64(2)}});
    EXPECT_EQ(stats.totalCharacteristics, 4);
    EXPECT_DOUBLE_EQ(stats.avgCategoriesPerCharacteristic, 2.0);
    EXPECT_FALSE(stats.mostUsedCharacteristicName.has_value());
    EXPECT_EQ(stats.recentlyCreatedCount, 0);
    EXPECT_EQ(CharacteristicsRepositoryImpl::statsFromMap({}), CharacteristicsStats{});
    EXPECT_THROW(CharacteristicsRepositoryImpl::statsFromMap({{"totalCharacteristics", "four"}}), std::runtime_error);
}

TEST_F(CharacteristicsRepositoryTest, StatisticsOfAnEmptyDatabaseAreZero) {
    EXPECT_EQ(TestEnv::wait(repository.getCharacteristicsStats()), CharacteristicsStats{});
}
