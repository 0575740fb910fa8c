#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/utils/scale_code.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/filter_dropdown.h"
#include "core/widgets/kit_test_helpers.h"
#include "core/widgets/search_select_dropdown.h"
#include "core/widgets/window_blending.h"
#include "support/scanner_keys.h"
#include "support/scoped_settings.h"
#include "support/search_fold_cases.h"

#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace KitTest;
using Type = FilterDropdown::MenuActionType;

namespace {

struct Calls {
    QList<std::optional<DropdownItem>> changed;
    int added = 0;
    QList<DropdownItem> edited, deleted;
};

FilterDropdown::Options options(Calls& calls, QList<DropdownItem> items, std::optional<DropdownItem> selected, bool add,
                                bool editDelete) {
    FilterDropdown::Options o;
    o.icon = QStringLiteral("category");
    o.label = QStringLiteral("Category");
    o.items = std::move(items);
    o.selected = std::move(selected);
    o.onChanged = [&calls](const std::optional<DropdownItem>& item) { calls.changed << item; };
    if (add) o.onAdd = [&calls] { ++calls.added; };
    if (editDelete) {
        o.onEdit = [&calls](const DropdownItem& item) { calls.edited << item; };
        o.onDelete = [&calls](const DropdownItem& item) { calls.deleted << item; };
    }
    return o;
}

const QList<DropdownItem> kItems = {{1, QStringLiteral("Drinks")}, {2, QStringLiteral("Snacks")}};

}  // namespace

TEST(DropdownItem, EqualByIdOfTheSameTypeOnly) {
    EXPECT_EQ((DropdownItem{1, QStringLiteral("a")}), (DropdownItem{1, QStringLiteral("renamed")}));
    EXPECT_NE((DropdownItem{1, QStringLiteral("a")}), (DropdownItem{2, QStringLiteral("a")}));
    EXPECT_NE((DropdownItem{1, QStringLiteral("a")}), (DropdownItem{QStringLiteral("1"), QStringLiteral("a")}));
}

TEST(FilterDropdown, MenuEntriesFollowItemsSelectionAndActions) {
    struct Case {
        const char* name;
        QList<DropdownItem> items;
        std::optional<DropdownItem> selected;
        bool add, editDelete;
        QList<Type> types;
        QList<bool> checked;
        int dividers;
    };
    const QList<Case> cases = {
        {"no items, add", {}, std::nullopt, true, false, {Type::clear, Type::add}, {true, false}, 1},
        {"no items", {}, std::nullopt, false, false, {Type::clear}, {true}, 0},
        {"items, nothing selected",
         kItems,
         std::nullopt,
         false,
         true,
         {Type::clear, Type::select, Type::select},
         {true, false, false},
         1},
        // an item rebuilt with the same id still counts as selected
        {"rebuilt selection",
         kItems,
         DropdownItem{2, QStringLiteral("old name")},
         true,
         false,
         {Type::clear, Type::select, Type::select, Type::add},
         {false, false, true, false},
         2},
    };
    for (const Case& c : cases) {
        Calls calls;
        FilterDropdown dropdown(options(calls, c.items, c.selected, c.add, c.editDelete));
        const auto entries = dropdown.buildEntries();
        ASSERT_EQ(entries.size(), c.types.size()) << c.name;
        for (int i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].action.type, c.types[i]) << c.name << " entry " << i;
            EXPECT_EQ(entries[i].selected, c.checked[i]) << c.name << " entry " << i;
            if (entries[i].action.type == Type::select) {
                EXPECT_EQ(entries[i].editable, c.editDelete);
                EXPECT_EQ(entries[i].deletable, c.editDelete);
            }
        }
        EXPECT_EQ(dropdown.menuDividerCount(), c.dividers) << c.name;
        EXPECT_EQ(entries[0].text, QStringLiteral("All Category"));
        if (c.add) {
            EXPECT_EQ(entries.last().text, QStringLiteral("Add"));
        }
    }
}

TEST(FilterDropdown, ButtonShowsTheSelectionInTheActiveLook) {
    Calls calls;
    FilterDropdown dropdown(options(calls, kItems, std::nullopt, false, false));
    EXPECT_EQ(dropdown.buttonText(), QStringLiteral("Category"));
    EXPECT_FALSE(dropdown.isActive());
    dropdown.setSelected(kItems[0]);
    EXPECT_EQ(dropdown.buttonText(), QStringLiteral("Drinks"));
    EXPECT_TRUE(dropdown.isActive());
    auto* trigger = dropdown.findChild<QAbstractButton*>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->sizeHint().height(), 36);
    EXPECT_LE(trigger->sizeHint().width(), 220);
}

TEST(FilterDropdown, ClickingEntriesDispatchesByActionType) {
    Window window(QSize(800, 600));
    auto* layout = new QVBoxLayout(window.get());
    Calls calls;
    auto* dropdown = new FilterDropdown(options(calls, kItems, kItems[1], true, true));
    layout->addWidget(dropdown);
    layout->addStretch(1);
    TestEnv::flushEvents();

    auto openAnd = [&](const std::function<void(const QList<FilterDropdown::MenuEntry>&)>& act) {
        dropdown->openMenu();
        ASSERT_TRUE(TestEnv::waitFor([&] { return dropdown->isMenuOpen(); }));
        const auto entries = dropdown->menuEntries();
        ASSERT_EQ(entries.size(), 4);
        act(entries);
        TestEnv::flushEvents();
        EXPECT_FALSE(dropdown->isMenuOpen());
    };
    // choosing the selected entry again reports it again
    openAnd([](const auto& entries) { click(entries[2].widget, QPoint(60, 20)); });
    ASSERT_EQ(calls.changed.size(), 1);
    EXPECT_EQ(calls.changed[0], kItems[1]);
    // the edit icon reports an edit, not a change
    openAnd([](const auto& entries) { entries[1].editButton->click(); });
    ASSERT_EQ(calls.edited.size(), 1);
    EXPECT_EQ(calls.edited[0], kItems[0]);
    EXPECT_EQ(calls.changed.size(), 1);
    openAnd([](const auto& entries) { entries[2].deleteButton->click(); });
    ASSERT_EQ(calls.deleted.size(), 1);
    EXPECT_EQ(calls.deleted[0], kItems[1]);
    openAnd([](const auto& entries) { click(entries[3].widget, QPoint(60, 20)); });
    EXPECT_EQ(calls.added, 1);
    openAnd([](const auto& entries) { click(entries[0].widget, QPoint(60, 20)); });
    ASSERT_EQ(calls.changed.size(), 2);
    EXPECT_FALSE(calls.changed[1].has_value());
    // the selection is the caller's to change
    EXPECT_EQ(dropdown->selected(), kItems[1]);

    // Esc closes without a choice
    dropdown->openMenu();
    TestEnv::flushEvents();
    key(dropdown->menu(), Qt::Key_Escape);
    TestEnv::flushEvents();
    EXPECT_FALSE(dropdown->isMenuOpen());
    EXPECT_EQ(calls.changed.size(), 2);
    EXPECT_EQ(calls.added, 1);
}

TEST(FilterDropdown, MenuOpensBelowTheButtonWithinItsWidthLimits) {
    Window window(QSize(800, 600));
    auto* layout = new QVBoxLayout(window.get());
    Calls calls;
    QList<DropdownItem> longItems = {
        {1, QStringLiteral("An exceptionally long category name that no menu could show whole")}};
    auto* dropdown = new FilterDropdown(options(calls, longItems, std::nullopt, false, false));
    layout->addWidget(dropdown);
    layout->addStretch(1);
    TestEnv::flushEvents();
    dropdown->openMenu();
    TestEnv::flushEvents();
    const QWidget* menu = dropdown->menu();
    ASSERT_NE(menu, nullptr);
    const int shadow = 10;
    const QPoint buttonTop = dropdown->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(menu->geometry().top() + shadow, buttonTop.y() + 40);
    EXPECT_EQ(menu->width() - 2 * shadow, 320);
    dropdown->closeMenu();
}

namespace {

struct Product {
    QString name;
    QString sku;
};
using ProductPtr = std::shared_ptr<Product>;

std::vector<ProductPtr> products() {
    return {std::make_shared<Product>(Product{QStringLiteral("Desk Lamp"), QStringLiteral("LMP-01")}),
            std::make_shared<Product>(Product{QStringLiteral("Desk Chair"), QStringLiteral("CHR-07")}),
            std::make_shared<Product>(Product{QStringLiteral("Paper A4"), QString()})};
}

SearchSelectDropdown<ProductPtr>::Options productOptions(std::vector<ProductPtr> items,
                                                         QList<std::optional<ProductPtr>>* changes) {
    SearchSelectDropdown<ProductPtr>::Options o;
    o.items = std::move(items);
    o.itemLabel = [](const ProductPtr& p) { return p->name; };
    o.itemSearchText = [](const ProductPtr& p) { return p->name + QLatin1Char(' ') + p->sku; };
    o.itemSubtitle = [](const ProductPtr& p) { return p->sku; };
    o.onChanged = [changes](const std::optional<ProductPtr>& p) { changes->append(p); };
    o.icon = QStringLiteral("inventory_2_outlined");
    o.hintText = QStringLiteral("Choose a product");
    o.emptyResultsText = QStringLiteral("No product found");
    o.showClear = true;
    return o;
}

}  // namespace

TEST(SearchSelectDropdown, FiltersByTrimmedCaseInsensitiveSubstring) {
    QList<std::optional<ProductPtr>> changes;
    SearchSelectDropdown<ProductPtr> dropdown(productOptions(products(), &changes));
    struct Case {
        QString query;
        std::vector<int> rows;
    };
    const Case cases[] = {{QString(), {0, 1, 2}},
                          {QStringLiteral("   "), {0, 1, 2}},
                          {QStringLiteral("  DESK "), {0, 1}},
                          {QStringLiteral("chr"), {1}},
                          // spanning the end of the name, the space and the SKU
                          {QStringLiteral("lamp lmp"), {0}},
                          {QStringLiteral("a4"), {2}},
                          {QStringLiteral("zzz"), {}}};
    for (const Case& c : cases) EXPECT_EQ(dropdown.filtered(c.query), c.rows) << c.query.toStdString();
}

TEST(SearchSelectDropdown, ViewListsEverythingAndTypingNarrowsIt) {
    Window window(QSize(800, 600));
    auto* layout = new QVBoxLayout(window.get());
    QList<std::optional<ProductPtr>> changes;
    auto items = products();
    auto options = productOptions(items, &changes);
    options.value = items[0];
    auto* dropdown = new SearchSelectDropdown<ProductPtr>(options);
    layout->addWidget(dropdown);
    layout->addStretch(1);
    TestEnv::flushEvents();
    EXPECT_EQ(dropdown->height(), 46);
    EXPECT_EQ(dropdown->fieldText(), QStringLiteral("Desk Lamp"));
    EXPECT_TRUE(dropdown->clearButtonVisible());

    click(dropdown);
    ASSERT_TRUE(TestEnv::waitFor([&] { return dropdown->isViewOpen(); }));
    // the chosen item's label is cleared so every item is listed
    EXPECT_TRUE(dropdown->searchInput()->text().isEmpty());
    EXPECT_EQ(dropdown->visibleRowCount(), 3);
    EXPECT_LE(dropdown->searchView()->width() - 22, 420);
    dropdown->searchInput()->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(dropdown->showsEmptyResults());
    EXPECT_EQ(dropdown->visibleRowCount(), 0);
    dropdown->searchInput()->setText(QStringLiteral("chair"));
    EXPECT_EQ(dropdown->visibleRowCount(), 1);

    // closing without a choice shows the chosen item again
    key(dropdown->searchInput(), Qt::Key_Escape);
    TestEnv::flushEvents();
    EXPECT_FALSE(dropdown->isViewOpen());
    EXPECT_EQ(dropdown->fieldText(), QStringLiteral("Desk Lamp"));
    EXPECT_TRUE(changes.isEmpty());
}

TEST(SearchSelectDropdown, ChoosingReportsTheItemAndTheCallerOwnsTheValue) {
    Window window(QSize(800, 600));
    auto* layout = new QVBoxLayout(window.get());
    QList<std::optional<ProductPtr>> changes;
    auto items = products();
    auto options = productOptions(items, &changes);
    options.value = items[0];
    auto* dropdown = new SearchSelectDropdown<ProductPtr>(options);
    layout->addWidget(dropdown);
    TestEnv::flushEvents();

    dropdown->openView();
    TestEnv::flushEvents();
    dropdown->searchInput()->setText(QStringLiteral("chair"));
    dropdown->chooseRow(0);
    TestEnv::flushEvents();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(*changes[0], items[1]);
    // not passed back as the value: the field returns to the previous choice
    EXPECT_EQ(dropdown->fieldText(), QStringLiteral("Desk Lamp"));

    dropdown->openView();
    TestEnv::flushEvents();
    dropdown->chooseRow(2);
    dropdown->setValue(items[2]);
    TestEnv::flushEvents();
    EXPECT_EQ(dropdown->fieldText(), QStringLiteral("Paper A4"));

    // a reference that is not one of the listed objects marks no row, but still shows its name
    auto copy = std::make_shared<Product>(*items[1]);
    dropdown->setValue(copy);
    EXPECT_EQ(dropdown->fieldText(), QStringLiteral("Desk Chair"));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(dropdown->isSelected(i));

    dropdown->clearButton()->click();
    ASSERT_EQ(changes.size(), 3);
    EXPECT_FALSE(changes[2].has_value());
    EXPECT_TRUE(dropdown->fieldText().isEmpty());
    EXPECT_FALSE(dropdown->isViewOpen());
}

TEST(SearchSelectDropdown, EnterPicksTheOnlyMatch) {
    Window window(QSize(800, 600));
    auto* layout = new QVBoxLayout(window.get());
    QList<std::optional<ProductPtr>> changes;
    auto items = products();
    auto* dropdown = new SearchSelectDropdown<ProductPtr>(productOptions(items, &changes));
    layout->addWidget(dropdown);
    TestEnv::flushEvents();
    EXPECT_FALSE(dropdown->clearButtonVisible());
    key(dropdown, Qt::Key_Down);
    ASSERT_TRUE(TestEnv::waitFor([&] { return dropdown->isViewOpen(); }));
    dropdown->searchInput()->setText(QStringLiteral("a4"));
    key(dropdown->searchInput(), Qt::Key_Return);
    TestEnv::flushEvents();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(*changes[0], items[2]);
}

// A scanner types a whole code and Enter: an exact code picks its item even where the
// typed text is part of other items' texts too.
TEST(SearchSelectDropdown, EnterPicksTheItemWhoseCodeIsTyped) {
    Window window(QSize(800, 600));
    auto* layout = new QVBoxLayout(window.get());
    QList<std::optional<ProductPtr>> changes;
    auto items = products();
    items.push_back(std::make_shared<Product>(Product{QStringLiteral("Lamp shade"), QStringLiteral("LMP-01X")}));
    auto options = productOptions(items, &changes);
    options.itemCodes = [](const ProductPtr& p) { return QStringList{p->sku}; };
    auto* dropdown = new SearchSelectDropdown<ProductPtr>(options);
    layout->addWidget(dropdown);
    TestEnv::flushEvents();
    struct Case {
        const char* typed;
        int picked;  // -1: nothing
    };
    for (const Case& c :
         {Case{" LMP-01 ", 0}, Case{"CHR-07", 1}, Case{"LMP-01X", 3}, Case{"lmp-01", -1}, Case{"LMP", -1}}) {
        changes.clear();
        dropdown->openView();
        TestEnv::flushEvents();
        dropdown->searchInput()->setText(QString::fromLatin1(c.typed));
        key(dropdown->searchInput(), Qt::Key_Return);
        TestEnv::flushEvents();
        if (c.picked < 0) {
            EXPECT_TRUE(changes.isEmpty()) << c.typed;
            EXPECT_TRUE(dropdown->isViewOpen()) << c.typed;
            dropdown->closeView();
        } else {
            ASSERT_EQ(changes.size(), 1) << c.typed;
            EXPECT_EQ(*changes[0], items[size_t(c.picked)]) << c.typed;
            EXPECT_FALSE(dropdown->isViewOpen()) << c.typed;
        }
    }
}

// The pickers (products, suppliers) find Arabic names however they were keyed, typed into
// the real field.
TEST(SearchSelectDropdown, FindsArabicNamesHoweverKeyed) {
    Window window(QSize(800, 600));
    auto* layout = new QVBoxLayout(window.get());
    std::vector<ProductPtr> items;
    for (const auto& c : SearchFoldCases::cases())
        items.push_back(std::make_shared<Product>(Product{c.name, QString()}));
    QList<std::optional<ProductPtr>> changes;
    auto* dropdown = new SearchSelectDropdown<ProductPtr>(productOptions(items, &changes));
    layout->addWidget(dropdown);
    TestEnv::flushEvents();
    click(dropdown);
    ASSERT_TRUE(TestEnv::waitFor([&] { return dropdown->isViewOpen(); }));
    int row = 0;
    for (const auto& c : SearchFoldCases::cases()) {
        dropdown->searchInput()->clear();
        // One key event a character, as the keyboard sends them (keyClicks takes ASCII alone).
        for (const QChar ch : c.search)
            QTest::sendKeyEvent(QTest::Click, dropdown->searchInput(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        EXPECT_EQ(dropdown->searchInput()->text(), c.search);
        EXPECT_EQ(dropdown->visibleRowCount(), 1) << c.what;
        EXPECT_EQ(dropdown->filtered(c.search), std::vector<int>{row++}) << c.what;
    }
    dropdown->searchInput()->setText(SearchFoldCases::nowhere());
    EXPECT_EQ(dropdown->visibleRowCount(), 0);
}

// The stock receipt and adjustment pickers take scans: one typed under the Arabic layout
// picks the item of its code.
TEST(SearchSelectDropdown, AScanUnderTheArabicLayoutPicksItsItem) {
    Window window(QSize(800, 600));
    auto* layout = new QVBoxLayout(window.get());
    QList<std::optional<ProductPtr>> changes;
    auto items = products();
    items.push_back(std::make_shared<Product>(Product{QStringLiteral("Scale"), QStringLiteral("6221234567890")}));
    auto options = productOptions(items, &changes);
    options.itemCodes = [](const ProductPtr& p) { return QStringList{p->sku}; };
    QList<std::pair<ProductPtr, int>> scans;
    options.onScan = [&scans](const ProductPtr& p, int quantity) { scans.append({p, quantity}); };
    auto* dropdown = new SearchSelectDropdown<ProductPtr>(options);
    layout->addWidget(dropdown);
    window->show();
    dropdown->setFocus();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return dropdown->hasFocus(); }));
    ScannerKeys::Typist scanner(8);
    scanner.press(ScannerKeys::underArabicLayout(QStringLiteral("2*6221234567890")));
    scanner.enter();
    TestEnv::flushEvents();
    ASSERT_EQ(scans.size(), 1);
    EXPECT_EQ(scans[0].first, items.back());
    EXPECT_EQ(scans[0].second, 2);
}

// A picker of whole units takes a scale's label by its item code when it reads whole units,
// and refuses with a message a label of a part of a unit, one whose check digit is wrong and
// one whose item nobody has; the refused code stays selected for the next scan.
TEST(SearchSelectDropdown, AScaleLabelPicksItsItemInWholeUnitsOrSaysWhyNot) {
    ScopedSettings restore;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.scalePatterns = {ScaleCode::Pattern{}};
    EffectiveSettings::instance().set(values);
    Window window(QSize(800, 600));
    auto* layout = new QVBoxLayout(window.get());
    QList<std::optional<ProductPtr>> changes;
    auto items = products();
    items.push_back(std::make_shared<Product>(Product{QStringLiteral("Apples"), QStringLiteral("31")}));
    auto options = productOptions(items, &changes);
    options.itemCodes = [](const ProductPtr& p) { return QStringList{p->sku}; };
    options.itemPrice = [](const ProductPtr&) { return 2.5; };
    options.wholeUnits = true;
    QList<std::pair<ProductPtr, double>> scans;
    options.onScan = [&scans](const ProductPtr& p, double quantity) { scans.append({p, quantity}); };
    auto* dropdown = new SearchSelectDropdown<ProductPtr>(options);
    layout->addWidget(dropdown);
    window->show();
    dropdown->setFocus();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return dropdown->hasFocus(); }));
    ScannerKeys::Typist scanner(8);
    const auto scan = [&](const char* code) {
        scanner.press(ScannerKeys::underArabicLayout(QString::fromLatin1(code)));
        scanner.enter();
        TestEnv::flushEvents();
    };

    scan("2000031020006");
    ASSERT_EQ(scans.size(), 1);
    EXPECT_EQ(scans[0].first, items.back());
    EXPECT_EQ(scans[0].second, 2.0);

    struct Refused {
        const char* code;
        QString message;
    };
    const Refused refused[] = {
        {"2000031012506", trKey("scaleLabel.wholeUnits", {{"code", "2000031012506"}, {"quantity", "1.25"}})},
        {"2000031012507", trKey("scaleLabel.checkDigit", {{"code", "2000031012507"}})},
        {"2000099010001", trKey("scaleLabel.noItem", {{"code", "2000099010001"}, {"item", "00099"}})},
    };
    for (const Refused& r : refused) {
        if (!dropdown->isViewOpen()) click(dropdown);
        ASSERT_TRUE(TestEnv::waitFor([&] { return dropdown->isViewOpen(); }));
        QTest::keyClicks(dropdown->searchInput(), QString::fromLatin1(r.code));
        QTest::keyClick(dropdown->searchInput(), Qt::Key_Return);
        TestEnv::flushEvents();
        EXPECT_TRUE(TestEnv::waitUntil([&] { return TestEnv::lastMessage(window.get()) == r.message; }))
            << r.code << ": " << TestEnv::lastMessage(window.get()).toStdString();
        ASSERT_TRUE(dropdown->searchInput());
        EXPECT_EQ(dropdown->searchInput()->selectedText(), QString::fromLatin1(r.code));
        dropdown->searchInput()->clear();
    }
    EXPECT_EQ(scans.size(), 1);
}

namespace {

// The answer the window system gives for the test's length.
struct BlendingAnswer {
    explicit BlendingAnswer(bool blends) { WindowBlending::setAnswerForTests(blends); }
    ~BlendingAnswer() { WindowBlending::setAnswerForTests(std::nullopt); }
};

// Alpha of the pop-up's corner pixels as the window system receives them.
QList<int> cornerAlphas(QWidget* popup) {
    const QImage image = popup->grab().toImage();
    const int right = image.width() - 1, bottom = image.height() - 1;
    return {qAlpha(image.pixel(0, 0)), qAlpha(image.pixel(right, 0)), qAlpha(image.pixel(0, bottom)),
            qAlpha(image.pixel(right, bottom))};
}

}  // namespace

// Where the window system blends, the pop-ups are rounded boxes with a translucent shadow
// around them; where it does not (X without a compositing manager), opaque rectangles whose
// every pixel is painted, lying where the box would.
TEST(DropdownPopups, AreOpaqueRectanglesWhereWindowsDoNotBlend) {
    int boxWidth = 0;
    for (const bool blends : {true, false}) {
        SCOPED_TRACE(blends ? "blending" : "not blending");
        BlendingAnswer answer(blends);
        Window window(QSize(800, 600));
        auto* layout = new QVBoxLayout(window.get());
        Calls calls;
        auto* filter = new FilterDropdown(options(calls, {{1, QStringLiteral("Drinks")}}, std::nullopt, false, false));
        QList<std::optional<ProductPtr>> changes;
        auto* search = new SearchSelectDropdown<ProductPtr>(productOptions(products(), &changes));
        layout->addWidget(filter, 0, Qt::AlignLeft);
        layout->addWidget(search);
        layout->addStretch(1);
        TestEnv::flushEvents();
        const int margin = blends ? 10 : 0;
        const QList<int> corners = blends ? QList<int>{0, 0, 0, 0} : QList<int>{255, 255, 255, 255};

        filter->openMenu();
        TestEnv::flushEvents();
        QWidget* menu = filter->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->testAttribute(Qt::WA_TranslucentBackground), blends);
        const QPoint button = filter->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(menu->geometry().topLeft() + QPoint(margin, margin), button + QPoint(0, 40));
        // The box keeps its width whatever lies around it.
        if (!blends) {
            EXPECT_EQ(menu->width(), boxWidth);
        }
        boxWidth = menu->width() - 2 * margin;
        EXPECT_EQ(cornerAlphas(menu), corners);
        filter->closeMenu();
        TestEnv::flushEvents();

        click(search);
        ASSERT_TRUE(TestEnv::waitFor([&] { return search->isViewOpen(); }));
        QWidget* view = search->searchView();
        EXPECT_EQ(view->testAttribute(Qt::WA_TranslucentBackground), blends);
        // The view lies over the field from its start, its 1-pixel border around it.
        EXPECT_EQ(view->geometry().topLeft() + QPoint(margin + 1, margin + 1), search->mapToGlobal(QPoint(0, 0)));
        EXPECT_EQ(view->width() - 2 * (margin + 1), qMin(search->width(), 420));
        EXPECT_EQ(cornerAlphas(view), corners);
        key(search->searchInput(), Qt::Key_Escape);
        TestEnv::flushEvents();
        EXPECT_FALSE(search->isViewOpen());
    }
}
