// Characteristic values as the product views show them: resolution, number text, colours,
// the summary card and the details dialog's filters.

#include "features/characteristics/presentation/widgets/characteristic_display_value.h"
#include "core/utils/number_text.h"
#include "core/widgets/app_label.h"
#include "features/characteristics/presentation/dialogs/characteristics_details_dialog.h"
#include "features/characteristics/presentation/widgets/characteristics_summary_card.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <cmath>

namespace {

Characteristic characteristic(const QString& id, const QString& name, CharacteristicType type, bool required = false) {
    Characteristic c;
    c.id = id;
    c.internalKey = QStringLiteral("key_") + id;
    c.name = name;
    c.type = type;
    c.isRequired = required;
    return c;
}

ProductCharacteristicValue value(const QString& id) {
    ProductCharacteristicValue v;
    v.characteristicId = id;
    return v;
}

CharacteristicOption option(const QString& id, const QString& text, std::optional<QString> color = std::nullopt) {
    return CharacteristicOption{id, QStringLiteral("s"), text, 0, color, true};
}

TEST(CharacteristicDisplayValue, ResolvesEachTypeToItsTextAndEmptiness) {
    const CharacteristicOptionsMap options{{"s", {option("o1", "Red", "#ff0000"), option("o2", "Blue")}}};
    auto blank = value("t");
    blank.textVal = "   ";
    auto number = value("n");
    number.numberVal = 12.0;
    auto no = value("b");
    no.booleanVal = false;
    auto unset = value("b2");
    auto picked = value("s");
    picked.optionIds = {"o1", "gone"};
    const QList<ProductCharacteristicValue> values{blank, number, no, unset, picked};

    struct Case {
        Characteristic c;
        bool empty;
        QString search;
    } cases[] = {
        {characteristic("t", "Note", CharacteristicType::text), true, ""},
        {characteristic("n", "Size", CharacteristicType::number), false, "12.0"},
        {characteristic("b", "Fragile", CharacteristicType::boolean), false, "no"},
        {characteristic("b2", "Boxed", CharacteristicType::boolean), true, ""},
        {characteristic("s", "Colour", CharacteristicType::multiSelection), false, "red "},
        {characteristic("missing", "Other", CharacteristicType::date), true, ""},
    };
    for (const auto& c : cases) {
        const auto resolved = CharacteristicDisplayValue::resolve(c.c, options, values);
        EXPECT_EQ(resolved.isEmpty, c.empty) << c.c.name.toStdString();
        EXPECT_EQ(resolved.searchText, c.search) << c.c.name.toStdString();
    }
}

TEST(CharacteristicDisplayValue, FormatsNumbersAndReadsColours) {
    EXPECT_EQ(CharacteristicDisplayValue::formatNumber(12.0), "12");
    EXPECT_EQ(CharacteristicDisplayValue::formatNumber(-3.0), "-3");
    EXPECT_EQ(CharacteristicDisplayValue::formatNumber(12.5), "12.5");
    EXPECT_EQ(CharacteristicDisplayValue::formatNumber(0.5), "0.5");
    EXPECT_EQ(standardNumberText(1e21), "1e+21");
    EXPECT_EQ(standardNumberText(1.5e-7), "1.5e-7");
    EXPECT_EQ(CharacteristicDisplayValue::formatNumber(std::nan("")), "NaN");

    EXPECT_EQ(tryParseHexColor(QString("#ff0000")), QColor(255, 0, 0));
    EXPECT_EQ(tryParseHexColor(QString("80FF0000")), QColor(255, 0, 0, 128));
    EXPECT_FALSE(tryParseHexColor(QString("f00")));
    EXPECT_FALSE(tryParseHexColor(QString("zzzzzz")));
    EXPECT_FALSE(tryParseHexColor(std::nullopt));
}

TEST(CharacteristicDisplayValue, ShowsADashForEmptyAndForSelectionsWhoseOptionsAreGone) {
    const CharacteristicOptionsMap options{{"s", {option("o1", "Red")}}};
    auto gone = value("s");
    gone.optionIds = {"deleted"};
    const auto resolved = CharacteristicDisplayValue::resolve(
        characteristic("s", "Colour", CharacteristicType::selection), options, {gone});
    EXPECT_FALSE(resolved.isEmpty);
    std::unique_ptr<QWidget> shown(resolved.buildValueWidget(options));
    auto* label = qobject_cast<AppLabel*>(shown.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf8("—"));
}

CharacteristicsSummaryCard::Inputs inputsWith(int count) {
    CharacteristicsSummaryCard::Inputs inputs;
    inputs.productName = "Tea";
    inputs.categoryName = QString("Drinks");
    for (int i = 0; i < count; ++i) {
        const QString id = QString::number(i);
        inputs.characteristics << characteristic(id, QStringLiteral("Char %1").arg(i),
                                                 i % 2 ? CharacteristicType::number : CharacteristicType::text, i == 0);
        if (i < 3) {
            auto v = value(id);
            if (i % 2)
                v.numberVal = 12 + i;
            else
                v.textVal = QStringLiteral("red %1").arg(i);
            inputs.productValues << v;
        }
    }
    return inputs;
}

TEST(CharacteristicsSummaryCard, ShowsSixRowsAndLinksToTheRest) {
    struct Case {
        int count;
        int rows;
        bool link;
        QString firstPill;
    } cases[] = {{0, 0, false, "0 CHARACTERISTICS"},
                 {1, 1, false, "1 CHARACTERISTIC"},
                 {6, 6, false, "6 CHARACTERISTICS"},
                 {7, 6, true, "7 CHARACTERISTICS"}};
    for (const auto& c : cases) {
        CharacteristicsSummaryCard card(inputsWith(c.count));
        EXPECT_EQ(card.shownRows(), c.rows) << c.count;
        EXPECT_EQ(card.moreLink() != nullptr, c.link) << c.count;
        EXPECT_EQ(card.viewAllButton() != nullptr, c.count > 0) << c.count;
        EXPECT_EQ(card.pillTexts().value(0), c.firstPill) << c.count;
        if (c.link) {
            EXPECT_EQ(card.moreLink()->text(), QString::fromUtf8("+1 more — View All"));
        }
    }
}

TEST(CharacteristicsDetailsDialog, SearchAndFiltersCombine) {
    CharacteristicsDetailsDialog dialog(inputsWith(5));
    EXPECT_EQ(dialog.footerText(), "5 Characteristics");

    dialog.setQuery("RED");
    EXPECT_EQ(dialog.filtered().size(), 2);  // values "red 0" and "red 2"
    EXPECT_EQ(dialog.footerText(), "Showing 2 of 5");

    dialog.setQuery("13");
    dialog.setTypeFilter(CharacteristicsDetailsDialog::TypeFilter::number);
    ASSERT_EQ(dialog.filtered().size(), 1);
    EXPECT_EQ(dialog.filtered()[0].characteristic.name, "Char 1");

    dialog.setQuery("no such thing");
    EXPECT_EQ(dialog.shownRows(), 0);
    ASSERT_NE(dialog.clearFiltersButton(), nullptr);
    dialog.resetFilters();
    EXPECT_EQ(dialog.shownRows(), 5);

    dialog.setValueFilter(CharacteristicsDetailsDialog::ValueFilter::empty);
    EXPECT_EQ(dialog.shownRows(), 2);
    dialog.setValueFilter(CharacteristicsDetailsDialog::ValueFilter::required);
    EXPECT_EQ(dialog.shownRows(), 1);
}

TEST(CharacteristicsDetailsDialog, SizeFollowsTheWindowWithinItsBounds) {
    EXPECT_EQ(CharacteristicsDetailsDialog::sizeFor(QSize(1400, 900)), QSize(1000, 700));
    EXPECT_EQ(CharacteristicsDetailsDialog::sizeFor(QSize(700, 500)), QSize(700, 480));
}

}  // namespace
