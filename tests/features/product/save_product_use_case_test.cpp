#include "catalog_fixture.h"
#include "features/characteristics/data/datasources/characteristics_local_datasource_impl.h"
#include "features/characteristics/data/repositories/characteristics_repository_impl.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"
#include "features/product/domain/validators/product_characteristic_form_validator.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

namespace {

Characteristic characteristic(const QString& id, const QString& name, CharacteristicType type, bool required) {
    Characteristic c;
    c.id = id;
    c.name = name;
    c.type = type;
    c.isRequired = required;
    return c;
}

class SaveProductUseCaseTest : public CatalogFixture {
protected:
    std::shared_ptr<CharacteristicsRepository> characteristics = std::make_shared<CharacteristicsRepositoryImpl>(
        std::make_shared<CharacteristicsLocalDatasourceImpl>(db.shared()));
    SaveProductWithCharacteristicsUseCase useCase{datasource, characteristics};

    void SetUp() override {
        addCharacteristic("color", "Color", "selection", 1, 1, 1);
        addCharacteristic("note", "Note", "text", 1, 0, 0);
        addCharacteristic("weight", "Weight", "number", 2);
        addCharacteristic("retired", "Retired", "text", 1, 0, 2, 0);
        addOption("red", "color", "Red");
        addOption("blue", "color", "Blue");
        insertProduct("taken", "Taken", "SKU-1", 1, 1, 1, 0, "2025-01-01 00:00:00.000", "'BAR-1'");
    }
    QList<Characteristic> assigned() {
        return {characteristic("color", "Color", CharacteristicType::selection, true),
                characteristic("note", "Note", CharacteristicType::text, false)};
    }
    ProductCharacteristicValue chosen(const QString& option) {
        return {.characteristicId = "color", .type = CharacteristicType::selection, .optionIds = {option}};
    }
};

}  // namespace

TEST(ProductCharacteristicFormValidator, FlagsOnlyRequiredCharacteristicsLeftEmpty) {
    using T = CharacteristicType;
    struct Case {
        const char* what;
        T type;
        ProductCharacteristicValue value;
        bool missing;
    };
    const Case cases[] = {
        {"text blank", T::text, {.characteristicId = "c", .textVal = "   "}, true},
        {"text given", T::text, {.characteristicId = "c", .textVal = " x "}, false},
        {"number absent", T::number, {.characteristicId = "c", .textVal = "5"}, true},
        {"number zero", T::number, {.characteristicId = "c", .numberVal = 0.0}, false},
        {"date empty", T::date, {.characteristicId = "c", .dateVal = ""}, true},
        {"date blank", T::date, {.characteristicId = "c", .dateVal = " "}, false},
        {"boolean no", T::boolean, {.characteristicId = "c", .booleanVal = false}, false},
        {"boolean none", T::boolean, {.characteristicId = "c"}, true},
        {"selection none", T::selection, {.characteristicId = "c"}, true},
        {"selection one", T::selection, {.characteristicId = "c", .optionIds = {"o"}}, false},
        {"multi none", T::multiSelection, {.characteristicId = "c"}, true},
        {"other characteristic", T::text, {.characteristicId = "x", .textVal = "v"}, true},
    };
    for (const auto& c : cases) {
        const auto errors = ProductCharacteristicFormValidator::validateRequired(
            {characteristic("c", "Grade", c.type, true), characteristic("o", "Optional", c.type, false)}, {c.value});
        EXPECT_EQ(errors.contains("c"), c.missing) << c.what;
        EXPECT_EQ(errors.value("c"), c.missing ? QString("Grade is required") : QString()) << c.what;
        EXPECT_FALSE(errors.contains("o")) << c.what;
    }
    // A later value for the same characteristic replaces an earlier one.
    const auto later = ProductCharacteristicFormValidator::validateRequired(
        {characteristic("c", "Grade", T::text, true)},
        {{.characteristicId = "c", .textVal = "A"}, {.characteristicId = "c", .textVal = ""}});
    EXPECT_TRUE(later.contains("c"));
}

TEST_F(SaveProductUseCaseTest, ChecksRequiredThenSkuThenBarcodeBeforeWriting) {
    ProductModel clash = product("new", "SKU-1", "Clash");
    clash.barcode = "BAR-1";

    auto outcome = TestEnv::wait(useCase.createProduct(assigned(), {}, clash));
    ASSERT_TRUE(std::holds_alternative<SaveProductValidationFailure>(outcome));
    EXPECT_EQ(std::get<SaveProductValidationFailure>(outcome).errors.value("color"), "Color is required");

    outcome = TestEnv::wait(useCase.createProduct(assigned(), {chosen("red")}, clash));
    ASSERT_TRUE(std::holds_alternative<SaveProductSkuConflict>(outcome));
    EXPECT_EQ(std::get<SaveProductSkuConflict>(outcome).message, "This SKU is already used by another product");

    clash.sku = "  ";  // a blank SKU is not checked
    outcome = TestEnv::wait(useCase.createProduct(assigned(), {chosen("red")}, clash));
    ASSERT_TRUE(std::holds_alternative<SaveProductBarcodeConflict>(outcome));
    EXPECT_EQ(std::get<SaveProductBarcodeConflict>(outcome).message, "This barcode is already used by another product");

    // Its own SKU and barcode never count against a product.
    ProductModel own = product("taken", "SKU-1", "Taken again");
    own.barcode = " BAR-1 ";
    outcome = TestEnv::wait(useCase.updateProduct(assigned(), {chosen("blue")}, own));
    ASSERT_TRUE(std::holds_alternative<SaveProductSuccess>(outcome));
    EXPECT_EQ(db.scalar("SELECT name FROM products WHERE id = 'taken'"), "Taken again");
    EXPECT_EQ(db.count("products"), 1);
}

TEST_F(SaveProductUseCaseTest, CreatesTheProductWithItsValuesOrReportsTheFailure) {
    ProductModel tea = product("tea", "TEA-1", "Tea");
    const QList<ProductCharacteristicValue> values{chosen("red"), {.characteristicId = "note", .textVal = "fresh"}};
    auto outcome = TestEnv::wait(useCase.createProduct(assigned(), values, tea));
    ASSERT_TRUE(std::holds_alternative<SaveProductSuccess>(outcome));
    EXPECT_EQ(std::get<SaveProductSuccess>(outcome).product.characteristicValues, values);
    EXPECT_EQ(storedValues("tea"), "color:-|-|-|-|red ; note:fresh|-|-|-|");

    ProductModel orphan = product("orphan", "OR-1", "Orphan", 99);
    outcome = TestEnv::wait(useCase.createProduct(assigned(), {chosen("red")}, orphan));
    ASSERT_TRUE(std::holds_alternative<SaveProductFailure>(outcome));
    EXPECT_EQ(std::get<SaveProductFailure>(outcome).message, "FOREIGN KEY constraint failed");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM products WHERE id = 'orphan'"), "0");
}

TEST_F(SaveProductUseCaseTest, LoadsTheCategoryCharacteristicsWithTheirOptions) {
    const CharacteristicsFormContext context = TestEnv::wait(useCase.loadCharacteristicsForCategory(1));
    ASSERT_EQ(context.characteristics.size(), 2);  // the archived one is left out
    EXPECT_EQ(context.characteristics[0].id, "note");
    EXPECT_EQ(context.characteristics[1].id, "color");
    EXPECT_TRUE(context.characteristics[1].isRequired);
    EXPECT_EQ(context.optionsByCharacteristicId.keys(), QStringList({"color"}));
    ASSERT_EQ(context.optionsByCharacteristicId.value("color").size(), 2);

    EXPECT_TRUE(TestEnv::wait(useCase.loadCharacteristicsForCategory(42)).characteristics.isEmpty());
}

TEST_F(SaveProductUseCaseTest, LoadsStoredValuesTypedByTheirCharacteristics) {
    db.exec(
        "INSERT INTO product_characteristic_values (id, product_id, characteristic_id, text_val, number_val) VALUES "
        "('v1', 'taken', 'note', 'dry', NULL), ('v2', 'taken', 'weight', NULL, 5), ('v3', 'taken', 'retired', 'x', NULL);"
        "INSERT INTO product_characteristic_options (id, product_id, characteristic_id, characteristic_option_id) "
        "VALUES ('o1', 'taken', 'color', 'blue')");
    const ProductCharacteristicsEditContext context =
        TestEnv::wait(useCase.loadExistingProductCharacteristics(1, "taken"));
    ASSERT_EQ(context.values.size(), 2);  // weight is not assigned here, retired is archived
    EXPECT_EQ(context.values[0].characteristicId, "note");
    EXPECT_EQ(context.values[0].type, CharacteristicType::text);
    EXPECT_EQ(context.values[1].characteristicId, "color");
    EXPECT_EQ(context.values[1].type, CharacteristicType::selection);
    EXPECT_EQ(context.values[1].optionIds, QStringList({"blue"}));
    EXPECT_EQ(context.optionsByCharacteristicId.keys(), QStringList({"color"}));

    const QString log = TestEnv::readDebugLog();
    for (
        const char* line : {
            "SaveProductWithCharacteristicsUseCase.loadExistingProductCharacteristics: START categoryId=1, productId=taken",
            "SaveProductWithCharacteristicsUseCase: getAssignedCharacteristics(categoryId=1) returned 2 rows "
            "([note:Note, color:Color])",
            "SaveProductWithCharacteristicsUseCase: stored raw values count=4 ([note, weight, retired, color])",
            "SaveProductWithCharacteristicsUseCase: after cross-referencing against characteristics, typedValues=2 "
            "([note=text:dry,num:null,date:null,bool:null,opts:[], color=text:null,num:null,date:null,bool:null,opts:[blue]])",
            "SaveProductWithCharacteristicsUseCase: DONE, optionKeys=[color]",
        })
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
}

TEST_F(SaveProductUseCaseTest, ErrorsOfTheCharacteristicsStoreReachTheCaller) {
    db.exec("ALTER TABLE category_characteristics RENAME TO gone");
    EXPECT_THROW(TestEnv::wait(useCase.loadCharacteristicsForCategory(1)), std::exception);
}
