// Renders the characteristics library into $AMBREL_SCREENSHOT_DIR in both themes and
// languages, so it can be looked at without starting the application.

#include "library_fixture.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/screen_scale.h"
#include "features/characteristics/presentation/dialogs/category_filter_dialog.h"
#include "features/characteristics/presentation/dialogs/characteristic_form_dialog.h"
#include "features/characteristics/presentation/dialogs/manage_characteristic_options_dialog.h"
#include "features/characteristics/presentation/dialogs/quick_assignment_dialog.h"
#include "features/characteristics/presentation/screens/characteristics_library_screen.h"
#include "features/characteristics/presentation/widgets/library_characteristic_row.h"
#include "features/characteristics/presentation/widgets/progressive_disclosure_panel.h"
#include "support/screenshots.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace characteristics;

namespace {

class LibraryScreenshots : public LibraryFixture {
protected:
    void SetUp() override {
        dir_ = Screenshots::directory();
        if (dir_.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
        const char* categories[] = {"Beverages", "Snacks", "Dairy", "Bakery", "Household"};
        int c = 0;
        for (const char* name : categories) addCategory(++c, name);
        struct Row {
            const char* name;
            const char* type;
            int active;
            QList<int> links;
        };
        const Row rows[] = {
            {"Volume (ml)", "number", 1, {1, 3}},
            {"Flavour", "text", 1, {1, 2, 3, 4}},
            {"Sugar free", "boolean", 1, {1, 2}},
            {"Pack colour", "selection", 1, {1}},
            {"Allergens", "multi_selection", 1, {2, 3, 4}},
            {"Best before", "date", 1, {3, 4}},
            {"Origin", "text", 1, {}},
            {"Gift wrap", "boolean", 0, {}},
            {"Size", "selection", 1, {5}},
            {"Scent", "multi_selection", 1, {5}},
            {"Weight (g)", "number", 1, {2, 4}},
            {"Organic", "boolean", 1, {1, 2, 3, 4, 5}},
            {"Brand", "text", 1, {}},
        };
        int i = 0;
        for (const Row& row : rows) {
            const std::string id = "17000000000" + std::to_string(10 + i++);
            std::string key = std::string("ATTR_") + row.name;
            for (char& ch : key)
                if (ch == ' ' || ch == '(' || ch == ')') ch = '_';
            addCharacteristic(id, row.name, row.type, row.active, key);
            for (int l : row.links) link(l, id);
        }
        addOption("o1", "1700000000013", "Red");
        addOption("o2", "1700000000013", "Green", 1);
        addOption("o3", "1700000000019", "Fresh", 0);
    }
    void TearDown() override {
        window.reset();
        Screenshots::restoreDefaults();
    }

    void save(const QString& name, bool dark, const QString& locale) {
        ASSERT_TRUE(Screenshots::save(window.get(), dir_, name, dark, locale));
    }

    QString dir_;
};

TEST_F(LibraryScreenshots, ListBulkBarFormAndValues) {
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            ScreenScale::instance().setWindowSize(QSize(1400, 860));
            openScreen(QSize(1400, 860));
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            TestEnv::waitForAnimations();
            save("characteristics_list", dark, locale);

            screen->rows()[0]->checkBox()->click();
            screen->rows()[2]->checkBox()->click();
            TestEnv::waitForAnimations();
            save("characteristics_bulk", dark, locale);
            screen->cubit()->clearSelection();

            screen->openForm(std::nullopt);
            auto* form = openDialog<CharacteristicFormDialog>();
            ASSERT_NE(form, nullptr);
            form->nameField()->field()->lineEdit()->setText("Colour");
            TestEnv::waitUntil([&] { return !form->similarNames().isEmpty(); });
            form->advancedPanel()->toggle();
            TestEnv::waitForAnimations();
            save("characteristics_form_warning", dark, locale);
            form->reject();
            TestEnv::waitForAnimations();

            Characteristic packColour;
            for (const auto& c : screen->cubit()->state().library)
                if (c.name == "Pack colour") packColour = c;
            showManageCharacteristicOptionsDialog(screen, screen->cubit(), packColour);
            auto* values = openDialog<ManageCharacteristicOptionsDialog>();
            ASSERT_NE(values, nullptr);
            TestEnv::waitUntil([&] { return values->listedValues().size() == 2; });
            TestEnv::waitForAnimations();
            save("characteristics_values", dark, locale);
            values->reject();
            TestEnv::waitForAnimations();
            window.reset();
            TestEnv::waitForAnimations();
        }
    }
}

// The two dialogs that pick among the categories, loaded and searched to nothing.
TEST_F(LibraryScreenshots, CategoryPickers) {
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            ScreenScale::instance().setWindowSize(QSize(1400, 860));
            openScreen(QSize(1400, 860));
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            TestEnv::waitForAnimations();

            showCategoryFilterDialog(screen, std::optional<qint64>(3));
            auto* filter = openDialog<CategoryFilterDialog>();
            ASSERT_NE(filter, nullptr);
            TestEnv::waitUntil([&] { return filter->rowTexts().size() == 6; });
            TestEnv::waitForAnimations();
            save("characteristics_category_filter", dark, locale);
            filter->searchField()->lineEdit()->setText(QStringLiteral("xyz"));
            TestEnv::waitForAnimations();
            save("characteristics_category_filter_none", dark, locale);
            filter->cancelButton()->click();
            TestEnv::waitForAnimations();

            showQuickAssignmentDialog(screen, screen->cubit(), screen->cubit()->state().library.first());
            auto* assign = openDialog<QuickAssignmentDialog>();
            ASSERT_NE(assign, nullptr);
            TestEnv::waitUntil([&] { return assign->rows().size() == 5; });
            TestEnv::waitForAnimations();
            save("characteristics_quick_assignment", dark, locale);
            assign->reject();
            TestEnv::waitForAnimations();
            window.reset();
            TestEnv::waitForAnimations();
        }
    }
}

}  // namespace
