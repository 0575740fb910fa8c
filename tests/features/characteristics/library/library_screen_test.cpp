#include "library_fixture.h"

#include "core/dialogs/app_confirm_dialog.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "features/characteristics/presentation/dialogs/category_filter_dialog.h"
#include "features/characteristics/presentation/dialogs/characteristic_form_dialog.h"
#include "features/characteristics/presentation/screens/characteristics_library_screen.h"
#include "features/characteristics/presentation/widgets/assignment_insights_panel.h"
#include "features/characteristics/presentation/widgets/bulk_actions_bar.h"
#include "features/characteristics/presentation/widgets/library_characteristic_row.h"
#include "features/characteristics/presentation/widgets/progressive_disclosure_panel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

using namespace characteristics;

namespace {

class LibraryScreenTest : public LibraryFixture {
protected:
    QLineEdit* searchEdit() { return screen->searchField()->lineEdit(); }
    void waitIdle() { waitLoaded(*screen->cubit()); }
};

}  // namespace

TEST_F(LibraryScreenTest, AnEmptyDatabaseShowsTheWorkflowStepsAndZeroFigures) {
    openScreen();
    EXPECT_EQ(screen->shown(), CharacteristicsLibraryScreen::Shown::workflow);
    EXPECT_EQ(screen->statValues(), (QStringList{"0", "0", "0.0"}));
    EXPECT_TRUE(screen->insights()->averageText().contains(" 0.0 "));
    EXPECT_FALSE(screen->insights()->unassignedIsWarning());
    EXPECT_FALSE(screen->resetFiltersButton()->isVisible());
}

TEST_F(LibraryScreenTest, StatisticsFollowTheLinks) {
    for (int i = 1; i <= 4; ++i) addCharacteristic(std::to_string(i), "C" + std::to_string(i));
    for (int c = 1; c <= 3; ++c) addCategory(c, "Cat" + std::to_string(c));
    link(1, "1");
    link(2, "1");
    link(3, "1");
    link(1, "2");
    link(2, "2");
    link(1, "3");  // 6 links over 4, and "4" unassigned
    openScreen();
    EXPECT_EQ(screen->statValues(), (QStringList{"4", "1", "1.5"}));
    EXPECT_EQ(screen->insights()->averageText(), "A characteristic is used in 1.5 categories on average.");
    EXPECT_TRUE(screen->insights()->unassignedText().startsWith("1 characteristic is "));
    EXPECT_TRUE(screen->insights()->unassignedIsWarning());
}

TEST_F(LibraryScreenTest, QuickKeystrokesRunOneSearchWithTheTextAsTyped) {
    addCharacteristic("1", "Shoe size");
    addCharacteristic("2", "Size");
    openScreen();
    QStringList searched;
    QString last = screen->cubit()->state().searchQuery;
    QObject::connect(screen->cubit().get(), &CubitBase::stateChanged, [&] {
        if (screen->cubit()->state().searchQuery != last) searched << (last = screen->cubit()->state().searchQuery);
    });
    EXPECT_EQ(screen->searchDelay(), 300);
    // keystrokes that always come within the pause, however busy the machine
    screen->setSearchDelay(TestEnv::kHungTestMs);
    QTest::keyClicks(searchEdit(), " s");
    TestEnv::flushEvents();
    QTest::keyClicks(searchEdit(), "i");
    TestEnv::flushEvents();
    EXPECT_TRUE(searched.isEmpty());
    EXPECT_TRUE(screen->isSearchPending());
    screen->setSearchDelay(0);  // the pause is over
    TestEnv::waitUntil([&] { return !searched.isEmpty(); });
    waitIdle();
    EXPECT_EQ(searched, QStringList{" si"});
    ASSERT_EQ(screen->rows().size(), 1);
    EXPECT_EQ(screen->rows().first()->characteristic().name, "Shoe size");
    EXPECT_TRUE(screen->resetFiltersButton()->isVisible());

    // reset leaves the field's text; the next change searches it whole again
    screen->resetFiltersButton()->click();
    waitIdle();
    EXPECT_EQ(searchEdit()->text(), " si");
    EXPECT_EQ(screen->rows().size(), 2);
}

TEST_F(LibraryScreenTest, TwentyFiveGiveThreePagesAndTheLastReadsItsOneRow) {
    seedFields(25);
    openScreen();
    EXPECT_EQ(screen->pageButtons().size(), 3);
    EXPECT_FALSE(screen->prevButton()->isEnabled());
    EXPECT_TRUE(screen->nextButton()->isEnabled());
    EXPECT_EQ(screen->pagerText(), "Showing 1–12 of 25");
    screen->pageButtons()[2]->click();
    waitIdle();
    EXPECT_EQ(screen->pagerText(), "Showing 25–25 of 25");
    EXPECT_FALSE(screen->nextButton()->isEnabled());
    EXPECT_TRUE(screen->prevButton()->isEnabled());
    EXPECT_EQ(screen->rows().size(), 1);
}

TEST_F(LibraryScreenTest, SelectionDrivesTheBulkBarAcrossPages) {
    seedFields(24);
    openScreen();
    EXPECT_EQ(screen->bulkBar(), nullptr);
    for (int i = 0; i < 5; ++i) screen->rows()[i]->checkBox()->click();
    ASSERT_NE(screen->bulkBar(), nullptr);
    EXPECT_EQ(screen->bulkBar()->countText(), "5 selected");
    EXPECT_TRUE(screen->rows()[0]->isSelected());
    screen->nextButton()->click();
    waitIdle();
    ASSERT_NE(screen->bulkBar(), nullptr);
    EXPECT_EQ(screen->bulkBar()->countText(), "5 selected");
    ASSERT_NE(screen->bulkBar()->selectAllButton(), nullptr);
    screen->bulkBar()->selectAllButton()->click();
    EXPECT_EQ(screen->cubit()->state().selectedIds.size(), 12);
    EXPECT_TRUE(screen->cubit()->state().selectedIds.contains("1700000000013"));
    EXPECT_EQ(screen->bulkBar()->selectAllButton(), nullptr);  // 12 of 12

    screen->bulkBar()->archiveButton()->click();
    auto* confirm = openDialog<AppConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->messageLabel()->text().contains("12"));
    confirm->confirmButton()->click();
    TestEnv::waitUntil([&] { return !screen->cubit()->state().hasSelection(); });
    waitIdle();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM characteristics WHERE is_active = 0"), "12");
    EXPECT_EQ(screen->bulkBar(), nullptr);
}

TEST_F(LibraryScreenTest, BulkDeleteArchivesTheSelectedAfterNamingHowMany) {
    seedFields(5);
    openScreen();
    for (int i = 0; i < 3; ++i) screen->rows()[i]->checkBox()->click();
    ASSERT_NE(screen->bulkBar(), nullptr);
    screen->bulkBar()->deleteButton()->click();
    auto* confirm = openDialog<AppConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->messageLabel()->text().contains("3"));
    confirm->confirmButton()->click();
    TestEnv::waitUntil([&] { return !screen->cubit()->state().hasSelection(); });
    waitIdle();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM characteristics WHERE is_active = 0"), "3");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM characteristics"), "5");
}

TEST_F(LibraryScreenTest, TypeMenuResetClearsOnlyTheTypeFilter) {
    addCharacteristic("1", "Weight", "number");
    addCharacteristic("2", "Width", "number", 0);
    addCharacteristic("3", "Color", "selection");
    openScreen();
    std::unique_ptr<QMenu> typeMenu(screen->buildTypeMenu());
    typeMenu->actions()[2]->trigger();  // number
    waitIdle();
    std::unique_ptr<QMenu> statusMenu(screen->buildStatusMenu());
    statusMenu->actions()[1]->trigger();  // active only
    waitIdle();
    EXPECT_EQ(screen->typePill()->label(), "Number");
    EXPECT_TRUE(screen->typePill()->isActive());
    EXPECT_EQ(screen->rows().size(), 1);
    std::unique_ptr<QMenu> again(screen->buildTypeMenu());
    again->actions()[0]->trigger();
    waitIdle();
    EXPECT_FALSE(screen->cubit()->state().typeFilter.has_value());
    EXPECT_EQ(screen->cubit()->state().activeFilter, std::optional<bool>(true));
    EXPECT_FALSE(screen->typePill()->isActive());
    EXPECT_EQ(screen->rows().size(), 2);

    screen->cubit()->filterByType(CharacteristicType::date);
    waitIdle();
    EXPECT_EQ(screen->shown(), CharacteristicsLibraryScreen::Shown::emptyFiltered);
}

TEST_F(LibraryScreenTest, CategoryDialogCancelKeepsTheFilterEscapeClearsIt) {
    addCharacteristic("1", "Color");
    addCharacteristic("2", "Size");
    addCategory(3, "Shoes");
    addCategory(7, "Bags");
    link(7, "1");
    openScreen();
    EXPECT_EQ(screen->categoryPill()->label(), "All Categories");

    screen->categoryPill()->click();
    auto* dialog = openDialog<CategoryFilterDialog>();
    ASSERT_NE(dialog, nullptr);
    TestEnv::waitUntil([&] { return dialog->rowTexts().size() == 3; });
    EXPECT_EQ(dialog->rowTexts(), (QStringList{"All categories ✓", "Shoes", "Bags"}));
    dialog->chooseRow(2);  // Bags
    TestEnv::waitUntil([&] { return screen->cubit()->state().categoryIdFilter == 7; });
    waitIdle();
    EXPECT_EQ(screen->rows().size(), 1);
    EXPECT_EQ(screen->categoryPill()->label(), "Filtered by Category");

    screen->categoryPill()->click();
    dialog = openDialog<CategoryFilterDialog>();
    ASSERT_NE(dialog, nullptr);
    TestEnv::waitUntil([&] { return dialog->rowTexts().size() == 3; });
    EXPECT_EQ(dialog->rowTexts(), (QStringList{"All categories", "Shoes", "Bags ✓"}));
    QTest::keyClicks(dialog->searchField()->lineEdit(), "xyz");
    EXPECT_EQ(dialog->rowTexts(), QStringList{});  // only the not-found text
    dialog->cancelButton()->click();
    TestEnv::flushEvents();
    EXPECT_EQ(screen->cubit()->state().categoryIdFilter, std::optional<qint64>(7));

    screen->categoryPill()->click();
    dialog = openDialog<CategoryFilterDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
    TestEnv::waitUntil([&] { return !screen->cubit()->state().categoryIdFilter.has_value(); });
    waitIdle();
    EXPECT_EQ(screen->rows().size(), 2);
}

TEST_F(LibraryScreenTest, ContextMenuDeleteArchivesAfterConfirmation) {
    addCharacteristic("1", "Color");
    openScreen();
    screen->_confirmDelete("1", "Color");
    auto* confirm = openDialog<AppConfirmDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->messageLabel()->text().contains("Color"));
    confirm->confirmButton()->click();
    TestEnv::waitUntil([&] { return db.scalar("SELECT is_active FROM characteristics") == "0"; });
    waitIdle();
    ASSERT_EQ(screen->rows().size(), 1);
    EXPECT_FALSE(screen->rows().first()->characteristic().isActive);
}

TEST_F(LibraryScreenTest, ClosingTheScreenDuringALoadIsSafe) {
    seedFields(30);
    openScreen();
    screen->cubit()->nextPage();
    window.reset();
    TestEnv::flushEvents();
}

namespace {

// Every text a person can read on the widgets under `root`: labels, buttons, pills, fields'
// hints, drop-down entries and tooltips.
QStringList readableTexts(QWidget* root) {
    QStringList texts;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets << root;
    for (QWidget* w : std::as_const(widgets)) {
        if (!w->isVisibleTo(root)) continue;
        texts << w->toolTip();
        if (auto* label = qobject_cast<AppLabel*>(w)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
        if (auto* pill = qobject_cast<FilterPillButton*>(w)) texts << pill->label();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) texts << edit->placeholderText();
        if (auto* box = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    }
    return texts;
}

// The texts among them with a Latin letter; "Esc" names a key and stays as the keyboard has it.
QStringList withLatinLetters(const QStringList& texts) {
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    QStringList found;
    for (QString text : texts) {
        text.remove(QStringLiteral("Esc"));
        if (text.contains(latin)) found << text;
    }
    return found;
}

}  // namespace

// In Arabic the library's own texts (workflow steps, insights, columns, pills, the form and
// its hints for every type) carry no English; the data here is Arabic too.
TEST_F(LibraryScreenTest, InArabicTheLibraryShowsNoEnglish) {
    struct EnglishAfterwards {
        ~EnglishAfterwards() { Localization::instance().setLocale(QStringLiteral("en")); }
    } englishAfterwards;
    Localization::instance().setLocale(QStringLiteral("ar"));
    openScreen();
    ASSERT_EQ(screen->shown(), CharacteristicsLibraryScreen::Shown::workflow);
    ASSERT_TRUE(readableTexts(window.get()).contains(trKey("characteristics.library.step1Title")));
    EXPECT_EQ(withLatinLetters(readableTexts(window.get())), QStringList());
    window.reset();

    addCategory(1, "مشروبات");
    addCharacteristic("1", "الحجم", "number", 1, "حجم");
    addCharacteristic("2", "اللون", "selection", 1, "لون");
    addCharacteristic("3", "خالٍ من السكر", "boolean", 0, "سكر");
    link(1, "1");
    openScreen();
    ASSERT_EQ(screen->rows().size(), 3);
    EXPECT_EQ(withLatinLetters(readableTexts(window.get())), QStringList());
    screen->cubit()->filterByType(CharacteristicType::number);
    waitIdle();
    EXPECT_EQ(screen->typePill()->label(), trKey("documents.characteristics.types.number"));
    EXPECT_EQ(withLatinLetters(readableTexts(window.get())), QStringList());
    screen->cubit()->resetFilters();
    waitIdle();

    screen->openForm(screen->cubit()->state().library.first());
    auto* form = openDialog<CharacteristicFormDialog>();
    ASSERT_NE(form, nullptr);
    form->advancedPanel()->toggle();
    QComboBox* type = nullptr;
    for (auto* box : form->findChildren<QComboBox*>())
        if (box->count() == 6) type = box;
    ASSERT_NE(type, nullptr);
    for (int i = 0; i < type->count(); ++i) {
        type->setCurrentIndex(i);
        TestEnv::flushEvents();
        // date formats are patterns, not words
        QStringList english = withLatinLetters(readableTexts(form));
        english.removeIf([](const QString& t) { return t.contains(QStringLiteral("YYYY")); });
        EXPECT_EQ(english, QStringList()) << i;
    }
    form->reject();
}
