#include "library_fixture.h"

#include "features/characteristics/presentation/widgets/bulk_actions_bar.h"
#include "features/characteristics/presentation/widgets/characteristic_form_logic.h"
#include "features/characteristics/presentation/widgets/library_characteristic_row.h"
#include "features/characteristics/presentation/widgets/progressive_disclosure_panel.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QTest>

using namespace characteristics;

namespace {

Characteristic make(CharacteristicType type, bool active, int options, int categories = 0, int products = 0) {
    Characteristic c;
    c.id = "1";
    c.internalKey = "KEY";
    c.name = "Field";
    c.type = type;
    c.isActive = active;
    c.optionsCount = options;
    c.productsCount = products;
    for (int i = 1; i <= categories; ++i) c.assignedCategories << CategorySummary{i, QString("Cat%1").arg(i)};
    return c;
}

}  // namespace

TEST(LibraryCharacteristicRow, ShowsTheBadgeOnlyForActiveSelectionsWithoutValues) {
    struct Case {
        CharacteristicType type;
        bool active;
        int options;
        bool badge;
    };
    const Case cases[] = {
        {CharacteristicType::selection, true, 0, true},   {CharacteristicType::multiSelection, true, 0, true},
        {CharacteristicType::selection, false, 0, false}, {CharacteristicType::multiSelection, true, 1, false},
        {CharacteristicType::text, true, 0, false},
    };
    for (const auto& c : cases) {
        int edits = 0;
        LibraryCharacteristicRow row(
            make(c.type, c.active, c.options), false, {}, [&] { ++edits; }, {}, nullptr);
        EXPECT_EQ(row.badge() != nullptr, c.badge) << int(c.type) << c.active << c.options;
        if (row.badge()) {
            QTest::mouseClick(row.badge(), Qt::LeftButton);
            EXPECT_EQ(edits, 1);
        }
    }
}

TEST(LibraryCharacteristicRow, ListsTwoCategoriesAndCountsTheRest) {
    struct Case {
        int categories;
        QStringList chips;
        QString overflow;
    };
    const Case cases[] = {
        {0, {"Unassigned"}, ""},
        {2, {"Cat1", "Cat2"}, ""},
        {3, {"Cat1", "Cat2", "+1"}, "Cat3"},
        {5, {"Cat1", "Cat2", "+3"}, "Cat3, Cat4, Cat5"},
    };
    for (const auto& c : cases) {
        LibraryCharacteristicRow row(make(CharacteristicType::text, true, 0, c.categories, 3), false, {}, {}, {},
                                     nullptr);
        EXPECT_EQ(row.categoryChipTexts(), c.chips);
        EXPECT_EQ(row.overflowToolTip(), c.overflow);
        EXPECT_EQ(row.usageText(), "3 items");
    }
}

TEST(LibraryCharacteristicRow, ChecksAndSecondaryClicksReachTheirActions) {
    std::optional<bool> toggled;
    std::optional<QPoint> context;
    LibraryCharacteristicRow row(
        make(CharacteristicType::text, true, 0), false, [&](bool on) { toggled = on; }, {},
        [&](QPoint at) { context = at; }, nullptr);
    row.resize(900, 60);
    row.checkBox()->click();
    EXPECT_EQ(toggled, std::optional<bool>(true));
    QTest::mousePress(&row, Qt::RightButton, {}, QPoint(300, 20));
    EXPECT_TRUE(context.has_value());
}

TEST(BulkActionsBar, OffersSelectAllOnlyWhileRowsOfThePageAreLeft) {
    struct Case {
        int selected;
        int rows;
        bool offered;
    };
    const Case cases[] = {{12, 12, false}, {11, 12, true}, {5, 1, false}, {1, 12, true}};
    for (const auto& c : cases) {
        int selectAll = 0;
        BulkActionsBar bar(c.selected, c.rows, {.selectAll = [&] { ++selectAll; }});
        EXPECT_EQ(bar.countText(), QString("%1 selected").arg(c.selected));
        ASSERT_EQ(bar.selectAllButton() != nullptr, c.offered) << c.selected << "/" << c.rows;
        if (bar.selectAllButton()) {
            EXPECT_EQ(bar.selectAllButton()->text(), QString("Select all %1").arg(c.rows));
            bar.selectAllButton()->click();
            EXPECT_EQ(selectAll, 1);
        }
        // shown and enabled although they do nothing yet
        EXPECT_TRUE(bar.exportButton()->isEnabled());
        EXPECT_TRUE(bar.deleteButton()->isEnabled());
        bar.deleteButton()->click();
    }
}

TEST(CharacteristicFormLogic, BuildsTheSavedCharacteristic) {
    EXPECT_EQ(CharacteristicFormLogic::validateName("   "), std::optional<QString>("Name is required"));
    EXPECT_FALSE(CharacteristicFormLogic::validateName(" a ").has_value());

    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const Characteristic created =
        CharacteristicFormLogic::buildCharacteristic(std::nullopt, "  ", true, "  Weight ", CharacteristicType::number);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    EXPECT_GE(created.id.toLongLong(), before);
    EXPECT_LE(created.id.toLongLong(), after);
    ASSERT_TRUE(created.internalKey.startsWith("ATTR_"));
    EXPECT_GE(created.internalKey.mid(5).toLongLong(), before);
    EXPECT_EQ(created.name, "Weight");
    EXPECT_FALSE(created.unitId.has_value());

    Characteristic stored = make(CharacteristicType::number, true, 2, 3, 4);
    stored.categoriesCount = 3;
    stored.unitId = 9;
    struct Case {
        CharacteristicType type;
        std::optional<qint64> unit;
    };
    for (const Case& c : {Case{CharacteristicType::number, 9}, Case{CharacteristicType::text, std::nullopt}}) {
        const Characteristic edited =
            CharacteristicFormLogic::buildCharacteristic(stored, " ATTR_W ", false, "Weight", c.type);
        EXPECT_EQ(edited.id, stored.id);
        EXPECT_EQ(edited.internalKey, "ATTR_W");
        EXPECT_EQ(edited.categoriesCount, 3);
        EXPECT_EQ(edited.productsCount, 4);
        EXPECT_EQ(edited.optionsCount, 0);
        EXPECT_TRUE(edited.assignedCategories.isEmpty());
        EXPECT_FALSE(edited.isActive);
        EXPECT_EQ(edited.unitId, c.unit);
    }
}

TEST(ProgressiveDisclosurePanel, OpensAndClosesAndKeepsItsContent) {
    auto* content = new QLineEdit;
    ProgressiveDisclosurePanel panel("Advanced", "analytics", content);
    panel.resize(400, 200);
    panel.show();
    EXPECT_FALSE(panel.isExpanded());
    EXPECT_FALSE(panel.body()->isVisible());
    QTest::mouseClick(panel.header(), Qt::LeftButton);
    EXPECT_TRUE(panel.isExpanded());
    EXPECT_TRUE(panel.body()->isVisible());
    content->setText("kept");
    QTest::mouseClick(panel.header(), Qt::LeftButton);
    EXPECT_FALSE(panel.isExpanded());
    EXPECT_FALSE(panel.body()->isVisible());
    EXPECT_EQ(content->text(), "kept");
    EXPECT_TRUE(TestEnv::waitUntil([&] { return panel.arrowTurn() == 0.0; }));  // the arrow turns back
}
