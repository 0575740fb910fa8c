#include "product_form_fixture.h"

#include "core/components/status_chip.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/localization/localization.h"
#include "core/state/blind_counts.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/custom_text_field.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"
#include "features/product/presentation/cubit/edit_product_cubit.h"
#include "features/product/presentation/screens/edit_product_screen.h"
#include "features/product/presentation/widgets/edit_product_form.h"
#include "features/product/presentation/widgets/image_picker_widget.h"
#include "features/product/presentation/widgets/product_form_routes.h"
#include "features/product/presentation/widgets/product_form_sections.h"
#include "features/unit/data/datasources/unit_local_datasource.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

class EditProductPage : public ProductFormFixture {
protected:
    EditProductPage() {
        insertProduct("p1", "Desk lamp", "LAMP-1", 1, 1, 7, 3, "2024-03-02 09:15:00.123");
        db.exec("UPDATE products SET selling_price = 12.0, cost_price = 7.5, note = 'Fragile' WHERE id = 'p1'");
    }
    ProductModel stored() {
        auto future = datasource->getProducts();
        const auto products = TestEnv::wait(future);
        return *products.data().begin();
    }
    EditProductScreen* open() {
        route_.emplace(openEditProductPage(window_.get(), stored()));
        auto* page = topPage<EditProductScreen>();
        EXPECT_TRUE(TestEnv::waitUntil([page] {
            const EditProductState& s = page->cubit()->state();
            return !s.categories.isEmpty() && !s.isLoading && s.characteristicsLoad != CharacteristicsLoad::loading;
        }));
        return page;
    }
    // Two stored values of category 1's characteristics, one of them a chosen option.
    void storeValues() {
        addCharacteristic("10", "Colour", "text", 1, 1, 0);
        addCharacteristic("11", "Finish", "selection", 1, 0, 1);
        addOption("20", "11", "Matte");
        db.exec("INSERT INTO product_characteristic_values (id, product_id, characteristic_id, text_val) "
                "VALUES ('v1', 'p1', '10', 'Red'), ('v2', 'p1', '11', NULL)");
        db.exec("INSERT INTO product_characteristic_options (id, product_id, characteristic_id, "
                "characteristic_option_id) VALUES ('o1', 'p1', '11', '20')");
    }
    static constexpr const char* kStored = "10:Red|-|-|-| ; 11:-|-|-|-|20";
    bool finish() { return TestEnv::wait(std::move(*route_)); }

    std::optional<QCoro::Task<bool>> route_;
};

TEST_F(EditProductPage, FillsTheFormAndLeavesWithoutAskingWhenNothingChanged) {
    EditProductScreen* page = open();
    EditProductForm* form = page->form();
    EXPECT_EQ(form->fields().sellingPrice->text(), QStringLiteral("12"));
    EXPECT_EQ(form->fields().costPrice->text(), QStringLiteral("7.5"));
    EXPECT_EQ(form->fields().note->text(), QStringLiteral("Fragile"));
    EXPECT_FALSE(form->imagePicker()->hasPreview());
    EXPECT_FALSE(form->isDirty());
    form->fields().note->setText(QStringLiteral("Fragile!"));
    EXPECT_TRUE(form->isDirty());
    form->fields().note->setText(QStringLiteral(" Fragile "));
    form->fields().sellingPrice->setText(QStringLiteral("12.0"));
    EXPECT_FALSE(form->isDirty());
    ProductCharacteristicValue value;  // characteristic values do not count as changes
    value.characteristicId = QStringLiteral("10");
    value.textVal = QStringLiteral("Red");
    page->cubit()->updateCharacteristicValue(value);
    EXPECT_FALSE(form->isDirty());
    form->handleClose();
    EXPECT_FALSE(finish());
    EXPECT_EQ(openConfirmDialog(), nullptr);
}

// Escape on the page asks too, and leaves at once once nothing was changed.
TEST_F(EditProductPage, EscapeAsksBeforeLeavingWithChangesOnly) {
    QApplication::setActiveWindow(window_.get());
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window_.get());
    EditProductScreen* page = open();
    page->form()->fields().name->setText(QStringLiteral("Floor lamp"));
    QTest::keyClick(page->form()->fields().sku->field()->lineEdit(), Qt::Key_Escape);
    AppConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(TestEnv::waitUntil([&] { return (dialog = openConfirmDialog()) != nullptr; }));
    dialog->cancelButton()->click();
    TestEnv::flushEvents();
    EXPECT_EQ(rootNavigatorKey().currentPage(), page);
    page->form()->fields().name->setText(QStringLiteral("Desk lamp"));
    QApplication::setActiveWindow(window_.get());
    QTest::keyClick(page->form()->fields().sku->field()->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(finish());
    EXPECT_EQ(openConfirmDialog(), nullptr);
}

TEST_F(EditProductPage, AsksBeforeLeavingWithChanges) {
    EditProductScreen* page = open();
    page->form()->fields().name->setText(QStringLiteral("Floor lamp"));
    page->form()->handleClose();
    AppConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(TestEnv::waitUntil([&] { return (dialog = openConfirmDialog()) != nullptr; }));
    dialog->cancelButton()->click();
    TestEnv::flushEvents();
    EXPECT_EQ(rootNavigatorKey().currentPage(), page);
    page->form()->handleClose();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return (dialog = openConfirmDialog()) != nullptr; }));
    dialog->confirmButton()->click();
    EXPECT_FALSE(finish());
    EXPECT_EQ(db.scalar("SELECT name FROM products"), "Desk lamp");
}

TEST_F(EditProductPage, SavingKeepsStockAndCreationTimeAndStoresABlankedNoteAsNull) {
    EditProductScreen* page = open();
    EditProductForm* form = page->form();
    form->fields().name->setText(QStringLiteral("Floor lamp"));
    form->fields().note->setText(QStringLiteral("   "));
    form->basicInfo()->unitPicker()->choose(2);
    form->submit();
    EXPECT_TRUE(form->isSubmitting());
    EXPECT_FALSE(form->saveButton()->isEnabled());
    EXPECT_TRUE(finish());
    EXPECT_EQ(db.scalar("SELECT name || '|' || unit_id || '|' || current_stock || '|' || created_at || '|' || "
                        "IFNULL(note, 'NULL') FROM products WHERE id = 'p1'"),
              "Floor lamp|2|7.0|2024-03-02 09:15:00.123|NULL");
}

// Every text of the page a person can read.
QStringList visibleTexts(QWidget* page) {
    QStringList texts;
    for (const AppLabel* label : page->findChildren<AppLabel*>())
        if (label->isVisibleTo(page)) {
            texts << label->text();
            if (label->toolTip() != label->text()) texts << label->toolTip();
        }
    for (const StatusChip* chip : page->findChildren<StatusChip*>())
        if (chip->isVisibleTo(page)) texts << chip->label();
    return texts;
}

// While a blind stock take counts the lamp, its page says "Being counted" where the stock
// stood and shows no stock status; a save keeps the stock; once the count is posted the
// open page shows the stock again.
TEST_F(EditProductPage, ABlindCountHidesTheStockAndItsStatusUntilPosted) {
    db.exec("UPDATE products SET current_stock = 4821 WHERE id = 'p1'");
    const auto uncounted = qScopeGuard([] {
        BlindCounts::publish({});
        TestEnv::flushEvents();
    });
    BlindCounts::publish({QStringLiteral("p1")});
    ASSERT_TRUE(TestEnv::waitUntil([] { return BlindCounts::instance().contains(QStringLiteral("p1")); }));
    EditProductScreen* page = open();
    EditProductForm* form = page->form();
    const QString counting = trKey("products.stockBeingCounted");
    EXPECT_EQ(form->inventory()->stockValue()->text(), counting);
    EXPECT_EQ(form->readOnlyInfo()->stockRow()->value(), counting);
    EXPECT_FALSE(form->readOnlyInfo()->statusRow()->isVisibleTo(page));
    const QStringList texts = visibleTexts(page);
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(QStringLiteral("4821")) || text.contains(QStringLiteral("4,821")))
            << text.toStdString();
    }
    EXPECT_EQ(texts.count(counting), 2) << texts.join(QStringLiteral(" | ")).toStdString();

    BlindCounts::publish({});
    ASSERT_TRUE(TestEnv::waitUntil([] { return BlindCounts::instance().isEmpty(); }));
    EXPECT_EQ(form->readOnlyInfo()->stockRow()->value(), QStringLiteral("4821 units"));
    EXPECT_TRUE(form->inventory()->stockValue()->text().startsWith(QStringLiteral("4821")));
    EXPECT_TRUE(form->readOnlyInfo()->statusRow()->isVisibleTo(page));
    EXPECT_FALSE(visibleTexts(page).contains(counting));

    BlindCounts::publish({QStringLiteral("p1")});
    ASSERT_TRUE(TestEnv::waitUntil([] { return BlindCounts::instance().contains(QStringLiteral("p1")); }));
    EXPECT_EQ(form->inventory()->stockValue()->text(), counting);
    form->fields().name->setText(QStringLiteral("Floor lamp"));
    form->submit();
    EXPECT_TRUE(finish());
    EXPECT_EQ(db.scalar("SELECT name || '|' || current_stock FROM products WHERE id = 'p1'"), "Floor lamp|4821.0");
}

TEST_F(EditProductPage, DuplicateSkuKeepsThePageOpenAndAllowsAnotherSave) {
    insertProduct("p2", "Other", "TAKEN", 1, 1, 0, 0, "2024-01-01 10:00:00.000");
    EditProductScreen* page = open();
    EditProductForm* form = page->form();
    form->fields().sku->setText(QStringLiteral("TAKEN"));
    form->submit();
    ASSERT_TRUE(TestEnv::waitUntil([form] { return !form->isSubmitting(); }));
    EXPECT_EQ(db.scalar("SELECT sku FROM products WHERE id = 'p1'"), "LAMP-1");
    EXPECT_EQ(rootNavigatorKey().currentPage(), page);
    EXPECT_TRUE(form->saveButton()->isEnabled());
}

TEST_F(EditProductPage, AFailedCharacteristicsLoadKeepsEveryStoredValueWhenSaveIsAttempted) {
    storeValues();
    db.exec("UPDATE characteristics SET internal_key = NULL WHERE id = '11'");  // a row the reader refuses
    EditProductScreen* page = open();
    EditProductForm* form = page->form();
    ASSERT_EQ(page->cubit()->state().characteristicsLoad, CharacteristicsLoad::failed);
    EXPECT_TRUE(form->characteristicsRetryButton()->isVisibleTo(form));
    EXPECT_TRUE(form->characteristicsNoticeText()->text().startsWith("Failed to load characteristics: "));

    form->fields().sellingPrice->setText(QStringLiteral("15"));
    form->submit();
    TestEnv::flushEvents();
    EXPECT_FALSE(form->isSubmitting());
    EXPECT_TRUE(form->saveButton()->isEnabled());
    EXPECT_EQ(rootNavigatorKey().currentPage(), page);
    EXPECT_EQ(storedValues("p1"), kStored);
    EXPECT_EQ(db.scalar("SELECT selling_price FROM products WHERE id = 'p1'"), "12.0");
    // the state holder refuses too, whoever calls it
    ProductModel product = stored();
    product.sellingPrice = 15;
    TestEnv::wait(page->cubit()->updateProduct(product));
    EXPECT_EQ(page->cubit()->state().error, EditProductCubit::characteristicsNotLoadedMessage());
    EXPECT_EQ(storedValues("p1"), kStored);

    // once the row reads again, a retry brings the stored values back and the save keeps them
    db.exec("UPDATE characteristics SET internal_key = 'K11' WHERE id = '11'");
    form->characteristicsRetryButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil(
        [page] { return page->cubit()->state().characteristicsLoad == CharacteristicsLoad::loaded; }));
    EXPECT_EQ(page->cubit()->state().characteristicValues.size(), 2);
    TestEnv::waitUntil([form] { return !form->showsProgress(); });
    form->submit();
    EXPECT_TRUE(finish());
    EXPECT_EQ(storedValues("p1"), kStored);
    EXPECT_EQ(db.scalar("SELECT selling_price FROM products WHERE id = 'p1'"), "15.0");
}

TEST_F(EditProductPage, SaveWaitsForTheCharacteristicsAndChangingOnlyThePriceKeepsTheValues) {
    storeValues();
    auto& sl = serviceLocator();
    auto cubit = std::make_shared<EditProductCubit>(sl.get<SaveProductWithCharacteristicsUseCase>(),
                                                    sl.get<CategoryLocalDatasource>(), sl.get<UnitLocalDatasource>());
    auto* form = new EditProductForm(cubit, stored(), root_);
    form->resize(1200, 700);
    form->show();
    // whenever the form shows while the characteristics load, Save is disabled
    bool enabledWhileLoading = false;
    QObject::connect(cubit.get(), &CubitBase::stateChanged, form, [&] {
        if (cubit->state().characteristicsLoad != CharacteristicsLoad::loading || form->showsProgress()) return;
        enabledWhileLoading = enabledWhileLoading || form->saveButton()->isEnabled();
    });
    // Read before the loads start: reading waits on the event loop, which lets them finish.
    ProductModel early = stored();
    early.sellingPrice = 99;
    // as the page starts them: the lists arrive before the stored values
    cubit->loadInitialData();
    cubit->loadForEdit(1, QStringLiteral("p1"));
    // A save asked for before the values arrive sends nothing. The worker may answer before
    // the load first waits, so this is only checked while the load is still under way.
    if (cubit->state().characteristicsLoad == CharacteristicsLoad::loading) {
        auto refused = cubit->updateProduct(early);
        EXPECT_EQ(cubit->state().error, EditProductCubit::characteristicsNotLoadedMessage());
        TestEnv::wait(std::move(refused));
    }
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        return cubit->state().characteristicsLoad == CharacteristicsLoad::loaded && !cubit->state().isLoading;
    }));
    EXPECT_FALSE(enabledWhileLoading);
    EXPECT_TRUE(form->saveButton()->isEnabled());
    EXPECT_EQ(db.scalar("SELECT selling_price FROM products WHERE id = 'p1'"), "12.0");

    form->fields().sellingPrice->setText(QStringLiteral("14"));
    form->submit();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return cubit->state().savedProduct.has_value(); }));
    EXPECT_EQ(storedValues("p1"), kStored);
    EXPECT_EQ(db.scalar("SELECT selling_price FROM products WHERE id = 'p1'"), "14.0");
    delete form;
    cubit->close();
}

}  // namespace
