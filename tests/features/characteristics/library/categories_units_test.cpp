#include "core/dependency_injection/service_locator.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "library_fixture.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/report_sub_nav_chip.h"
#include "core/widgets/screen_scale.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/category/presentation/dialogs/add_category_dialog.h"
#include "features/characteristics/presentation/screens/categories_screen.h"
#include "features/characteristics/presentation/screens/characteristics_library_screen.h"
#include "features/characteristics/presentation/widgets/categories_units_tab.h"
#include "features/unit/data/datasources/unit_local_datasource.h"
#include "features/unit/presentation/dialogs/add_unit_dialog.h"
#include "support/screenshots.h"
#include "support/test_admin_lock.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace characteristics;
using Kind = CategoriesUnitsTab::Kind;

namespace {

// The Categories destination over a real file: categories 1 "Snacks" (two products), 2
// "Beverages" (none), 3 "Dairy" (one); units 1 "Piece" (three products), 2 "Kilogram" (none).
class CategoriesUnitsTest : public LibraryFixture {
protected:
    CategoriesUnitsTest() {
        adminLock.install();
        addCategory(1, "Snacks");
        addCategory(2, "Beverages");
        addCategory(3, "Dairy");
        db.exec("INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc'), (2, 'Kilogram', 'kg')");
        addProduct("p1", 1, 1);
        addProduct("p2", 1, 1);
        addProduct("p3", 3, 1);
    }
    ~CategoriesUnitsTest() override { Localization::instance().setLocale(QStringLiteral("en")); }

    void addProduct(const std::string& id, int category, int unit) {
        db.exec("INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price) VALUES ('" + id +
                "', 'Product " + id + "', NULL, " + std::to_string(category) + ", " + std::to_string(unit) + ", 1, 2)");
    }

    // Opens the destination in a shown window, which shows the categories and units first,
    // waiting until both lists and their counts are read.
    CategoriesUnitsTab* openTab() {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        destination = new CategoriesScreen(makeCubit(), categories, units, window.get());
        layout->addWidget(destination);
        window->resize(1300, 800);
        window->show();
        waitLoaded(*destination->library()->cubit());
        tab = destination->names();
        EXPECT_NE(tab, nullptr);
        if (tab) waitCounted();
        return tab;
    }

    void waitCounted() {
        TestEnv::waitUntil([&] {
            for (Kind kind : {Kind::category, Kind::unit}) {
                const auto entries = tab->entries(kind);
                if (tab->noticeText(kind) == trKey("catalogueNames.loading")) return false;
                for (const auto& entry : entries)
                    if (!entry.products || tab->countText(kind, entry.id) == QStringLiteral("…")) return false;
            }
            return true;
        });
    }

    QStringList shown(Kind kind) const {
        QStringList rows;
        for (const auto& entry : tab->entries(kind))
            rows << entry.name + QLatin1Char('|') + tab->countText(kind, entry.id);
        return rows;
    }

    AppConfirmDialog* confirmation() {
        AppConfirmDialog* dialog = nullptr;
        TestEnv::waitUntil([&] { return (dialog = openDialog<AppConfirmDialog>(0)) != nullptr; }, 5000);
        return dialog;
    }

    TestAdminLock adminLock;
    std::shared_ptr<CategoryLocalDatasource> categories = std::make_shared<CategoryLocalDatasource>(db.shared());
    std::shared_ptr<UnitLocalDatasource> units = std::make_shared<UnitLocalDatasource>(db.shared());
    CategoriesScreen* destination = nullptr;
    CategoriesUnitsTab* tab = nullptr;
};

}  // namespace

TEST_F(CategoriesUnitsTest, OpensOnTheCategoriesAndUnitsWithTheLibraryTheNextTab) {
    ASSERT_NE(openTab(), nullptr);
    EXPECT_EQ(destination->currentTab(), CategoriesScreen::namesTab);
    EXPECT_TRUE(tab->isVisible());
    EXPECT_FALSE(destination->library()->isVisible());
    const auto chips = destination->tabChips();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0]->text(), trKey("catalogueNames.namesTab"));
    EXPECT_TRUE(chips[0]->isSelected());
    EXPECT_EQ(chips[1]->text(), trKey("catalogueNames.libraryTab"));

    chips[1]->click();
    EXPECT_EQ(destination->currentTab(), CategoriesScreen::libraryTab);
    EXPECT_TRUE(destination->library()->isVisible());
    EXPECT_FALSE(tab->isVisible());
    EXPECT_TRUE(chips[1]->isSelected() && !chips[0]->isSelected());
}

TEST_F(CategoriesUnitsTest, ListsEveryNameByNameWithTheProductsThatUseIt) {
    ASSERT_NE(openTab(), nullptr);
    EXPECT_EQ(destination->currentTab(), CategoriesScreen::namesTab);
    EXPECT_EQ(shown(Kind::category), QStringList({"Beverages|0 products", "Dairy|1 product", "Snacks|2 products"}));
    EXPECT_EQ(shown(Kind::unit), QStringList({"Kilogram|0 products", "Piece|3 products"}));
    EXPECT_EQ(tab->entries(Kind::unit).at(1).symbol, "pc");

    // The counts speak Arabic with its own plural forms.
    Localization::instance().setLocale(QStringLiteral("ar"));
    tab->reload();
    waitCounted();
    EXPECT_TRUE(TestEnv::waitUntil(
        [&] { return tab->countText(Kind::category, 1) == trPlural("catalogueNames.productCount", 2); }));
    EXPECT_EQ(tab->countText(Kind::category, 1), trKey("catalogueNames.productCount.two"));
    EXPECT_EQ(tab->countText(Kind::category, 3), trKey("catalogueNames.productCount.one"));
    EXPECT_EQ(tab->countText(Kind::category, 2), trKey("catalogueNames.productCount.zero"));
}

TEST_F(CategoriesUnitsTest, AnEmptyShopSaysWhatEachListIsFor) {
    db.exec("DELETE FROM products; DELETE FROM categories; DELETE FROM units");
    ASSERT_NE(openTab(), nullptr);
    EXPECT_EQ(tab->noticeText(Kind::category), trKey("catalogueNames.noCategories"));
    EXPECT_EQ(tab->noticeText(Kind::unit), trKey("catalogueNames.noUnits"));
    EXPECT_TRUE(tab->addButton(Kind::category)->isEnabled());
}

TEST_F(CategoriesUnitsTest, RenamingTrimsAndRefusesAnEmptyOrTakenName) {
    ASSERT_NE(openTab(), nullptr);
    tab->renameButton(Kind::category, 1)->click();
    auto* dialog = openDialog<AddCategoryDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameField()->text(), "Snacks");

    struct Refused {
        const char* typed;
        bool fieldError;  // refused by the form itself, before the store is asked
    };
    for (const Refused& refused : {Refused{"   ", true}, Refused{"  Beverages ", false}}) {
        dialog->nameField()->setText(QString::fromUtf8(refused.typed));
        dialog->submitButton()->click();
        TestEnv::waitUntil([&] { return dialog->submitButton()->isEnabled() && !dialog->submitButton()->isLoading(); });
        TestEnv::flushEvents();
        EXPECT_TRUE(dialog->isVisible()) << refused.typed;
        EXPECT_EQ(!dialog->nameField()->errorText().isEmpty(), refused.fieldError) << refused.typed;
        EXPECT_EQ(db.scalar("SELECT name FROM categories WHERE id = 1"), "Snacks") << refused.typed;
    }
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        return TestEnv::lastMessage(window.get()) == trKey("categories.nameTaken", {{"name", "Beverages"}});
    }));

    // Return in the one field submits, as the button does.
    dialog->nameField()->setText("  Snack bars ");
    QLineEdit* edit = dialog->nameField()->field()->lineEdit();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return openDialog<AddCategoryDialog>(0) == nullptr; }));
    EXPECT_EQ(db.scalar("SELECT name FROM categories WHERE id = 1"), "Snack bars");
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        return shown(Kind::category) ==
               QStringList({"Beverages|0 products", "Dairy|1 product", "Snack bars|2 products"});
    })) << shown(Kind::category).join(", ").toStdString();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM products WHERE category_id = 1"), "2");
}

TEST_F(CategoriesUnitsTest, AUnitIsRenamedWithItsSymbol) {
    ASSERT_NE(openTab(), nullptr);
    tab->renameButton(Kind::unit, 2)->click();
    auto* dialog = openDialog<AddUnitDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText(" Kilo ");
    dialog->symbolField()->setText(" kg. ");
    // Return in the last field submits.
    QLineEdit* symbol = dialog->symbolField()->field()->lineEdit();
    ASSERT_NE(symbol, nullptr);
    QTest::keyClick(symbol, Qt::Key_Return);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return openDialog<AddUnitDialog>(0) == nullptr; }));
    EXPECT_EQ(db.scalar("SELECT name || '/' || symbol FROM units WHERE id = 2"), "Kilo/kg.");
    EXPECT_TRUE(TestEnv::waitUntil([&] {
        return shown(Kind::unit) == QStringList({"Kilo|0 products", "Piece|3 products"});
    })) << shown(Kind::unit).join(", ").toStdString();
}

TEST_F(CategoriesUnitsTest, ANameInUseIsNotDeletedAndTheMessageSaysHowManyUseIt) {
    ASSERT_NE(openTab(), nullptr);
    // A product added elsewhere after the list was drawn counts too.
    addProduct("p4", 1, 1);
    struct Case {
        Kind kind;
        qint64 id;
        const char* name;
        qint64 used;
        const char* key;
    };
    for (const Case& c : {Case{Kind::category, 1, "Snacks", 3, "catalogueNames.categoryInUse"},
                          Case{Kind::unit, 1, "Piece", 4, "catalogueNames.unitInUse"}}) {
        tab->deleteButton(c.kind, c.id)->click();
        const QString expected = trPlural(c.key, c.used, {{"name", QString::fromUtf8(c.name)}});
        EXPECT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == expected; }))
            << TestEnv::lastMessage(window.get()).toStdString();
        EXPECT_TRUE(expected.contains(QString::number(c.used)));
        EXPECT_EQ(openDialog<AppConfirmDialog>(0), nullptr);  // nothing to confirm
        EXPECT_EQ(openDialog<AdminPasswordDialog>(0), nullptr);
    }
    EXPECT_EQ(db.count("categories"), 3);
    EXPECT_EQ(db.count("units"), 2);
    EXPECT_TRUE(TestEnv::waitUntil(
        [&] { return tab->countText(Kind::category, 1) == trPlural("catalogueNames.productCount", 3); }));
}

TEST_F(CategoriesUnitsTest, AnUnusedNameIsDeletedOnlyAfterConfirmationAndThePassword) {
    ASSERT_NE(openTab(), nullptr);
    struct Case {
        Kind kind;
        qint64 id;
        const char* table;
    };
    for (const Case& c : {Case{Kind::category, 2, "categories"}, Case{Kind::unit, 2, "units"}}) {
        const long long before = db.count(c.table);
        // A cancelled password deletes nothing.
        tab->deleteButton(c.kind, c.id)->click();
        AppConfirmDialog* confirm = confirmation();
        ASSERT_NE(confirm, nullptr);
        confirm->confirmButton()->click();
        ASSERT_TRUE(TestAdminLock::answer(false));
        TestEnv::flushEvents();
        EXPECT_EQ(db.count(c.table), before);

        // Asked even while unlocked (the unit after the category), and the dialog says why.
        tab->deleteButton(c.kind, c.id)->click();
        confirm = confirmation();
        ASSERT_NE(confirm, nullptr);
        confirm->confirmButton()->click();
        AdminPasswordDialog* asking = TestAdminLock::waitForDialog();
        ASSERT_NE(asking, nullptr);
        EXPECT_EQ(asking->noteLabel()->text(), trKey("adminAuth.alwaysAsks"));
        ASSERT_TRUE(TestAdminLock::answer(true));
        EXPECT_TRUE(serviceLocator().get<AdminSessionUnlockNotifier>()->unlocked());
        EXPECT_TRUE(TestEnv::waitUntil([&] { return db.count(c.table) == before - 1; }));
        EXPECT_TRUE(TestEnv::waitUntil([&] { return tab->deleteButton(c.kind, c.id) == nullptr; }));
    }
    EXPECT_EQ(shown(Kind::category), QStringList({"Dairy|1 product", "Snacks|2 products"}));
    EXPECT_EQ(shown(Kind::unit), QStringList({"Piece|3 products"}));
}

TEST_F(CategoriesUnitsTest, CountsOfCategoriesAndUnitsComeFromTheFile) {
    const auto byCategory = TestEnv::wait(categories->productCounts());
    ASSERT_TRUE(byCategory.isSuccess());
    EXPECT_EQ(byCategory.data(), (QHash<qint64, qint64>{{1, 2}, {3, 1}}));
    const auto byUnit = TestEnv::wait(units->productCounts());
    ASSERT_TRUE(byUnit.isSuccess());
    EXPECT_EQ(byUnit.data(), (QHash<qint64, qint64>{{1, 3}}));
}

// Renders the tab into $AMBREL_SCREENSHOT_DIR in both themes and languages, with a refused
// delete's message showing.
TEST_F(CategoriesUnitsTest, Screenshots) {
    const QString dir = Screenshots::directory();
    if (dir.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            ScreenScale::instance().setWindowSize(QSize(1300, 800));
            ASSERT_NE(openTab(), nullptr);
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            TestEnv::waitForAnimations();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, "categories_and_units", dark, locale));
            tab->deleteButton(Kind::category, 1)->click();
            TestEnv::waitUntil([&] { return AppSnackBar::current(window.get()) != nullptr; });
            TestEnv::waitForAnimations();
            ASSERT_TRUE(Screenshots::save(window.get(), dir, "categories_and_units_in_use", dark, locale));
            window.reset();
            TestEnv::flushEvents();
        }
    }
    Screenshots::restoreDefaults();
}
