#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "features/settings/presentation/sections/responsive_row.h"
#include "features/settings/presentation/widgets/last_backup_label.h"
#include "features/settings/presentation/widgets/receipt_preview_card.h"
#include "features/settings/presentation/widgets/settings_dropdown.h"
#include "features/settings/presentation/widgets/settings_number_field.h"
#include "support/test_env.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace settings;

namespace {

struct NumberFieldCase {
    const char* typed;
    std::optional<double> reported;
};

class SettingsKitTest : public ::testing::Test {
protected:
    // A text-mode field from 0 to 100 that only records what it reports.
    SettingsNumberField* textField(double value = 30) {
        auto* field = new SettingsNumberField(
            SettingsNumberField::Options{.label = QStringLiteral("Rate"),
                                         .value = value,
                                         .onChanged = [this](double v) { reported.push_back(v); },
                                         .suffix = QStringLiteral("%"),
                                         .showSlider = false,
                                         .min = 0,
                                         .max = 100,
                                         .divisions = std::nullopt,
                                         .sliderColor = {},
                                         .badgeColor = {}});
        owned.reset(field);
        return field;
    }
    static void type(SettingsNumberField* field, const QString& text) {
        QLineEdit* edit = field->input()->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
    }

    std::vector<double> reported;
    std::unique_ptr<QWidget> owned;
};

TEST_F(SettingsKitTest, TypedNumbersAreClampedAndReportedWhileTheTextStays) {
    const NumberFieldCase cases[] = {
        {"150", 100},       {"-5", 0},   {"12.5", 12.5},        {"abc", std::nullopt},
        {"", std::nullopt}, {"1e1", 10}, {"inf", std::nullopt},
    };
    for (const NumberFieldCase& c : cases) {
        SCOPED_TRACE(c.typed);
        SettingsNumberField* field = textField();
        reported.clear();
        type(field, QString::fromLatin1(c.typed));
        if (c.reported) {
            ASSERT_FALSE(reported.empty());
            EXPECT_DOUBLE_EQ(reported.back(), *c.reported);
        } else {
            EXPECT_TRUE(reported.empty());
        }
        EXPECT_EQ(field->input()->text(), QString::fromLatin1(c.typed));
    }
}

TEST_F(SettingsKitTest, TheEchoOfAnEditKeepsTheTextButAChangeFromElsewhereReplacesIt) {
    // As on the page: each reported value comes straight back as the held value.
    SettingsNumberField* field = nullptr;
    field =
        new SettingsNumberField(SettingsNumberField::Options{.label = QStringLiteral("Rate"),
                                                             .value = 30,
                                                             .onChanged = [&field](double v) { field->setValue(v); },
                                                             .suffix = {},
                                                             .showSlider = false,
                                                             .min = 0,
                                                             .max = 100,
                                                             .divisions = std::nullopt,
                                                             .sliderColor = {},
                                                             .badgeColor = {}});
    owned.reset(field);
    type(field, QStringLiteral("150"));
    EXPECT_EQ(field->value(), 100);
    EXPECT_EQ(field->input()->text(), QStringLiteral("150"));
    field->setValue(100);  // another card's edit re-renders the page
    EXPECT_EQ(field->input()->text(), QStringLiteral("150"));
    field->setValue(14);  // a reset to defaults
    EXPECT_EQ(field->input()->text(), QStringLiteral("14"));
}

TEST_F(SettingsKitTest, ValuesAreShownWithoutATrailingZero) {
    EXPECT_EQ(SettingsNumberField::formatValue(30.0), QStringLiteral("30"));
    EXPECT_EQ(SettingsNumberField::formatValue(14.5), QStringLiteral("14.5"));
    EXPECT_EQ(textField(30.0)->input()->text(), QStringLiteral("30"));
    EXPECT_EQ(textField(14.5)->input()->text(), QStringLiteral("14.5"));
}

TEST_F(SettingsKitTest, ASliderMovesInWholeStepsAndShowsAValueAboveItsRangeAtTheEnd) {
    auto* field =
        new SettingsNumberField(SettingsNumberField::Options{.label = QStringLiteral("Critical"),
                                                             .value = 60,
                                                             .onChanged = [this](double v) { reported.push_back(v); },
                                                             .suffix = QStringLiteral("units"),
                                                             .showSlider = true,
                                                             .min = 0,
                                                             .max = 50,
                                                             .divisions = 50,
                                                             .sliderColor = {},
                                                             .badgeColor = {}});
    owned.reset(field);
    EXPECT_EQ(field->slider()->value(), field->slider()->maximum());
    EXPECT_EQ(field->badgeLabel()->text(), QStringLiteral("60 units"));
    EXPECT_TRUE(reported.empty());
    for (int step : {0, 1, 37, 50}) {
        field->slideTo(step);
        ASSERT_FALSE(reported.empty());
        EXPECT_DOUBLE_EQ(reported.back(), step);
    }
    field->setValue(12);
    EXPECT_EQ(field->badgeLabel()->text(), QStringLiteral("12 units"));
    EXPECT_EQ(field->slider()->value(), 12);
}

TEST_F(SettingsKitTest, ADropdownShowsItsHintForAnUnknownValueAndIsDisabledWithoutItems) {
    std::vector<QVariant> chosen;
    SettingsDropdown dropdown(
        SettingsDropdown::Options{.label = QStringLiteral("Business type"),
                                  .value = QVariant(QString()),
                                  .items = {QVariant(QStringLiteral("Pharmacy")), QVariant(QStringLiteral("Grocery"))},
                                  .itemLabel = [](const QVariant& v) { return v.toString(); },
                                  .onChanged = [&](const QVariant& v) { chosen.push_back(v); },
                                  .hint = std::nullopt,
                                  .emptyHint = QStringLiteral("Nothing here")});
    EXPECT_FALSE(dropdown.selected());
    EXPECT_EQ(dropdown.combo()->currentIndex(), -1);
    EXPECT_EQ(dropdown.placeholder(), trKey("common.selectOption"));
    EXPECT_TRUE(dropdown.combo()->isEnabled());
    dropdown.choose(1);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].toString(), QStringLiteral("Grocery"));

    dropdown.setItems({}, std::nullopt);
    EXPECT_FALSE(dropdown.combo()->isEnabled());
    EXPECT_EQ(dropdown.placeholder(), QStringLiteral("Nothing here"));
    dropdown.choose(0);
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(SettingsKitTest, TheLastBackupAgeIsCutToWholeUnits) {
    const QDateTime now(QDate(2025, 3, 7), QTime(12, 0));
    struct Case {
        qint64 minutesAgo;
        const char* key;
        qint64 count;
    };
    const Case cases[] = {
        {0, "settings.overview.minutesAgo", 0},    {59, "settings.overview.minutesAgo", 59},
        {60, "settings.overview.hoursAgo", 1},     {23 * 60 + 59, "settings.overview.hoursAgo", 23},
        {24 * 60, "settings.overview.daysAgo", 1}, {24 * 60 * 9 + 5, "settings.overview.daysAgo", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutesAgo);
        EXPECT_EQ(lastBackupLabel(now.addSecs(-c.minutesAgo * 60), now), trPlural(c.key, c.count));
    }
}

TEST_F(SettingsKitTest, ThePaperFollowsTheWidthWithinItsLimitsAndTheRuleSharesItsDashes) {
    EXPECT_DOUBLE_EQ(ReceiptPreviewCard::paperWidth(58), 180);
    EXPECT_DOUBLE_EQ(ReceiptPreviewCard::paperWidth(80), 208);
    EXPECT_DOUBLE_EQ(ReceiptPreviewCard::paperWidth(112), 291.2);
    EXPECT_DOUBLE_EQ(ReceiptPreviewCard::paperWidth(200), 320);

    const auto dashes = DashedDivider::dashes(100);
    ASSERT_EQ(dashes.size(), 16);
    const qreal dash = dashes.first().second;
    EXPECT_NEAR(dashes.last().first + dash + 2, 100, 1e-9);
}

TEST_F(SettingsKitTest, AResponsiveRowStacksBelowItsThreshold) {
    struct Case {
        int threshold;
        int width;
        bool sideBySide;
    };
    const Case cases[] = {{720, 719, false}, {720, 720, true}, {640, 639, false}, {640, 640, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        QWidget window;
        auto block = [] {
            auto* w = new QWidget;
            w->setFixedHeight(40);
            return w;
        };
        auto* row = new ResponsiveRow(block(), block(),
                                      ResponsiveRow::Options{.threshold = c.threshold,
                                                             .firstStretch = 3,
                                                             .secondStretch = 2,
                                                             .gap = 16,
                                                             .secondAtNaturalWidth = false,
                                                             .stackedAtStart = false},
                                      &window);
        row->resize(c.width, 200);
        window.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(row->isSideBySide(), c.sideBySide);
        if (c.sideBySide)
            EXPECT_LT(row->second()->geometry().top(), row->first()->geometry().bottom());
        else
            EXPECT_GE(row->second()->geometry().top(), row->first()->geometry().bottom());
    }
}

}  // namespace
