#include "library_fixture.h"

using namespace characteristics;

namespace {

class CharacteristicsCubitTest : public LibraryFixture {
protected:
    std::shared_ptr<CharacteristicsCubit> cubit = makeCubit();
    ~CharacteristicsCubitTest() override { cubit->close(); }

    void load() { TestEnv::wait(cubit->loadLibrary()); }
    QStringList names(const QList<Characteristic>& list) {
        QStringList result;
        for (const auto& c : list) result << c.name;
        return result;
    }
};

}  // namespace

TEST(CharacteristicSimilarity, ScoresNamesAsTheWarningNeeds) {
    struct Case {
        const char* query;
        const char* candidate;
        double score;
        bool similar;
    };
    const Case cases[] = {
        {"Color", "Colour", 0.8333, true},  {"Size", "Shoe size", 0.9, true},  // containment
        {"Colr", "Frame color", 0.8, true},                                    // the best word
        {"Brand", "Band", 0.8, true},       {"Length", "Width", 0.3333, false}, {"  Weight ", "weight", 1.0, true},
        {"", "Weight", 0.0, false},         {"Höhe", "HÖHE", 1.0, true},  // Unicode lower case
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(CharacteristicSimilarity::score(c.query, c.candidate), c.score, 0.0001)
            << c.query << " / " << c.candidate;
        EXPECT_EQ(CharacteristicSimilarity::isSimilar(c.query, c.candidate), c.similar) << c.query;
    }
    EXPECT_EQ(CharacteristicSimilarity::distance("kitten", "sitting"), 3);
    EXPECT_EQ(CharacteristicSimilarity::distance("", "abc"), 3);
}

TEST_F(CharacteristicsCubitTest, PagesThroughThirteenAndStopsAtBothEnds) {
    seedFields(13);
    load();
    EXPECT_EQ(cubit->state().status, CharacteristicsStatus::loaded);
    EXPECT_EQ(cubit->state().totalItems, 13);
    EXPECT_EQ(cubit->state().totalPages(), 2);
    EXPECT_EQ(cubit->state().library.size(), 12);

    cubit->prevPage();  // already on page 1
    EXPECT_EQ(cubit->state().currentPage, 1);
    cubit->nextPage();
    waitLoaded(*cubit);
    EXPECT_EQ(cubit->state().currentPage, 2);
    EXPECT_EQ(names(cubit->state().library), QStringList{"Field 13"});
    cubit->nextPage();  // the last page
    EXPECT_EQ(cubit->state().currentPage, 2);
    cubit->prevPage();
    waitLoaded(*cubit);
    EXPECT_EQ(cubit->state().currentPage, 1);
}

TEST_F(CharacteristicsCubitTest, EmptyLibraryHasOnePageAndZeroStatistics) {
    load();
    EXPECT_EQ(cubit->state().status, CharacteristicsStatus::empty);
    EXPECT_EQ(cubit->state().totalPages(), 1);
    cubit->nextPage();
    EXPECT_EQ(cubit->state().currentPage, 1);
    EXPECT_EQ(cubit->state().stats, CharacteristicsStats{});
}

TEST_F(CharacteristicsCubitTest, SelectAllReplacesTheSelectionWithThePage) {
    seedFields(14);
    load();
    cubit->toggleSelection("1700000000001");
    cubit->toggleSelection("1700000000002");
    cubit->toggleSelection("1700000000001");  // off again
    EXPECT_EQ(cubit->state().selectedIds, QStringList{"1700000000002"});
    cubit->goToPage(2);
    waitLoaded(*cubit);
    EXPECT_EQ(cubit->state().selectedIds, QStringList{"1700000000002"});  // survives paging
    cubit->selectAll();
    EXPECT_EQ(cubit->state().selectedIds, (QStringList{"1700000000013", "1700000000014"}));
    cubit->clearSelection();
    EXPECT_FALSE(cubit->state().hasSelection());
}

TEST_F(CharacteristicsCubitTest, SearchUsesTheTextAsTypedAndResetRestoresIt) {
    addCharacteristic("1", "Shoe size");
    addCharacteristic("2", "Size");
    load();
    cubit->search(" size");
    waitLoaded(*cubit);
    EXPECT_EQ(names(cubit->state().library), QStringList{"Shoe size"});  // the blank is searched
    EXPECT_TRUE(cubit->state().hasActiveFilters());
    cubit->filterByType(CharacteristicType::number);
    waitLoaded(*cubit);
    EXPECT_EQ(cubit->state().status, CharacteristicsStatus::empty);
    cubit->resetFilters();
    waitLoaded(*cubit);
    EXPECT_EQ(cubit->state().searchQuery, "");
    EXPECT_FALSE(cubit->state().typeFilter.has_value());
    EXPECT_EQ(cubit->state().totalItems, 2);
}

TEST_F(CharacteristicsCubitTest, AnErrorTextLastsOnlyUntilTheNextState) {
    seedFields(2);
    db.exec("DROP TABLE product_characteristic_values");
    load();
    ASSERT_EQ(cubit->state().status, CharacteristicsStatus::error);
    ASSERT_TRUE(cubit->state().errorMessage.has_value());
    EXPECT_TRUE(cubit->state().errorMessage->contains("product_characteristic_values"));
    EXPECT_TRUE(TestEnv::readDebugLog().contains("CharacteristicsCubit.loadLibrary failed: "));
    cubit->toggleSelection("1700000000001");
    EXPECT_FALSE(cubit->state().errorMessage.has_value());
    EXPECT_EQ(cubit->state().status, CharacteristicsStatus::error);
}

TEST_F(CharacteristicsCubitTest, EqualStatesAreNotPublishedAgain) {
    load();
    int published = 0;
    QObject::connect(cubit.get(), &CubitBase::stateChanged, [&] { ++published; });
    cubit->clearSelection();
    cubit->clearSimilarCharacteristics();
    EXPECT_EQ(published, 0);
}

TEST_F(CharacteristicsCubitTest, RefusedSaveAnswersTheDatabaseTextWritesNothingAndLogsBothLayers) {
    addCharacteristic("1", "Color", "text", 1, "ATTR_COLOR");
    load();
    Characteristic duplicate;
    duplicate.id = "2";
    duplicate.internalKey = "ATTR_COLOR";
    duplicate.name = "Colour";
    int published = 0;
    QObject::connect(cubit.get(), &CubitBase::stateChanged, [&] { ++published; });
    const auto failure = TestEnv::wait(cubit->saveCharacteristic(duplicate));
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->contains("UNIQUE")) << failure->toStdString();
    EXPECT_EQ(db.count("characteristics"), 1);
    EXPECT_EQ(published, 0);
    const QString log = TestEnv::readDebugLog();
    const auto repositoryLine = log.lastIndexOf("CharacteristicsRepositoryImpl.saveCharacteristic failed: ");
    const auto cubitLine = log.lastIndexOf("CharacteristicsCubit.saveCharacteristic failed: ");
    ASSERT_GE(repositoryLine, 0);
    EXPECT_GT(cubitLine, repositoryLine);

    duplicate.internalKey = "ATTR_COLOUR";
    EXPECT_FALSE(TestEnv::wait(cubit->saveCharacteristic(duplicate)).has_value());
    EXPECT_EQ(cubit->state().totalItems, 2);  // reloaded
}

TEST_F(CharacteristicsCubitTest, SyncStoresNewLinksWithTheirDefaultsAndUntickingAllRemovesThem) {
    addCharacteristic("1", "Color");
    addCategory(3, "Shoes");
    addCategory(7, "Bags");
    load();
    EXPECT_FALSE(TestEnv::wait(cubit->syncCharacteristicCategories("1", {3, 7})).has_value());
    EXPECT_EQ(db.scalar("SELECT group_concat(category_id || ':' || display_order || ':' || is_required || ':' || "
                        "pos_visible || ':' || is_hidden || ':' || IFNULL(id, 'NULL'), ',') FROM (SELECT * FROM "
                        "category_characteristics ORDER BY category_id)"),
              "3:999:0:1:0:NULL,7:999:0:1:0:NULL");
    EXPECT_EQ(cubit->state().library.first().categoriesCount, 2);
    EXPECT_EQ(cubit->state().stats.unusedFieldsCount, 0);

    EXPECT_FALSE(TestEnv::wait(cubit->syncCharacteristicCategories("1", {})).has_value());
    EXPECT_EQ(db.count("category_characteristics"), 0);

    db.exec("DROP TABLE category_characteristics");
    const auto failure = TestEnv::wait(cubit->syncCharacteristicCategories("1", {3}));
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(TestEnv::readDebugLog().contains("CharacteristicsCubit.syncCharacteristicCategories failed: "));
}

TEST_F(CharacteristicsCubitTest, OptionsAreSavedReloadedAndArchived) {
    addCharacteristic("1", "Color", "selection");
    load();
    EXPECT_FALSE(TestEnv::wait(cubit->saveOption({"o1", "1", "Red", 0, std::nullopt, true})).has_value());
    ASSERT_EQ(cubit->state().currentOptions.size(), 1);
    EXPECT_EQ(cubit->state().library.first().optionsCount, 1);
    TestEnv::wait(cubit->archiveOption(cubit->state().currentOptions.first()));
    EXPECT_TRUE(cubit->state().currentOptions.isEmpty());
    EXPECT_EQ(cubit->state().library.first().optionsCount, 0);
    EXPECT_EQ(db.scalar("SELECT is_active FROM characteristic_options WHERE id = 'o1'"), "0");
}

TEST_F(CharacteristicsCubitTest, BulkArchiveClearsTheSelectionOnlyWhenItWorked) {
    seedFields(3);
    load();
    cubit->toggleSelection("1700000000001");
    cubit->toggleSelection("1700000000003");
    TestEnv::wait(cubit->bulkArchive());
    EXPECT_FALSE(cubit->state().hasSelection());
    EXPECT_EQ(db.scalar("SELECT group_concat(id) FROM characteristics WHERE is_active = 0 ORDER BY id"),
              "1700000000001,1700000000003");
    EXPECT_EQ(cubit->state().stats.archivedCharacteristics, 2);

    cubit->toggleSelection("1700000000002");
    db.exec("DROP TABLE characteristics");
    TestEnv::wait(cubit->bulkArchive());
    EXPECT_EQ(cubit->state().selectedIds, QStringList{"1700000000002"});
    EXPECT_TRUE(TestEnv::readDebugLog().contains("CharacteristicsCubit.bulkArchive failed: "));
}

TEST_F(CharacteristicsCubitTest, SimilarNamesComeFromThePrefixSearchAndNeverIncludeTheEditedOne) {
    addCharacteristic("1", "Color");
    addCharacteristic("2", "Height");
    addCharacteristic("3", "Colour", "text", 0);  // archived ones take part
    TestEnv::wait(cubit->checkForSimilarCharacteristics("Colour", std::nullopt));
    EXPECT_EQ(names(cubit->state().similarCharacteristics), (QStringList{"Colour", "Color"}));
    EXPECT_FALSE(cubit->state().isCheckingSimilar);

    TestEnv::wait(cubit->checkForSimilarCharacteristics("Colour", QString("3")));
    EXPECT_EQ(names(cubit->state().similarCharacteristics), QStringList{"Color"});

    TestEnv::wait(cubit->checkForSimilarCharacteristics("Weight", std::nullopt));
    EXPECT_TRUE(cubit->state().similarCharacteristics.isEmpty());  // "Weig" never fetches Height

    TestEnv::wait(cubit->checkForSimilarCharacteristics("Color", std::nullopt));
    ASSERT_FALSE(cubit->state().similarCharacteristics.isEmpty());
    TestEnv::wait(cubit->checkForSimilarCharacteristics(" C ", std::nullopt));  // one character clears
    EXPECT_TRUE(cubit->state().similarCharacteristics.isEmpty());
}

TEST_F(CharacteristicsCubitTest, OnlyTheFiveBestSimilarNamesArePublishedFullMatchesFirst) {
    const char* stored[] = {"Sizes", "Size E", "Size D", "Size C", "Size B", "Size A", "Size"};
    int id = 1;
    for (const char* name : stored) addCharacteristic(std::to_string(id++), name);
    TestEnv::wait(cubit->checkForSimilarCharacteristics("Size", std::nullopt));
    // the exact name first; the rest all score 0.9 and keep the store's order (by name)
    EXPECT_EQ(names(cubit->state().similarCharacteristics),
              (QStringList{"Size", "Size A", "Size B", "Size C", "Size D"}));
}
