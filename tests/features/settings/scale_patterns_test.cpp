// The scale labels' patterns on the real settings page: a pattern added and shaped with the
// row's own fields, what each row says of itself, and what the counter then reads.

#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "features/settings/presentation/screens/settings_body.h"
#include "features/settings/presentation/sections/inventory_section.h"
#include "features/settings/presentation/sections/page_header_section.h"
#include "features/settings/presentation/widgets/save_button.h"
#include "features/settings/presentation/widgets/scale_patterns_field.h"
#include "settings_page_fixture.h"
#include "support/scoped_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>

namespace {

using ScaleCode::Pattern;
using ScaleCode::Value;

class ScalePatternsTest : public SettingsPageFixture {
protected:
    settings::ScalePatternsField* field() const { return page->inventory()->scalePatterns(); }
    const settings::ScalePatternsField::Row& row(std::size_t i) const { return field()->rows().at(i); }
    void type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        TestEnv::flushEvents();
    }
    void setBox(QSpinBox* box, int value) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QString::number(value));
        TestEnv::flushEvents();
    }
    void chooseValue(QComboBox* combo, int index) {
        combo->setFocus();
        while (combo->currentIndex() < index) QTest::keyClick(combo, Qt::Key_Down);
        while (combo->currentIndex() > index) QTest::keyClick(combo, Qt::Key_Up);
        TestEnv::flushEvents();
    }
    void addPriceRow() {
        field()->addButton()->click();
        TestEnv::flushEvents();
    }

    ScopedSettings scoped;
};

TEST_F(ScalePatternsTest, PatternsAreShapedRowByRowAndSavedForTheCounter) {
    Localization::instance().setLocale(QStringLiteral("en"));
    openPage(QSize(1280, 900));
    EXPECT_TRUE(field()->emptyNote()->isVisibleTo(field()));
    EXPECT_TRUE(field()->rows().empty());

    // A new row reads grams after 20 and five digits of item: its note shows a code it reads.
    field()->addButton()->click();
    TestEnv::flushEvents();
    ASSERT_EQ(field()->rows().size(), 1u);
    EXPECT_FALSE(field()->emptyNote()->isVisibleTo(field()));
    EXPECT_EQ(row(0).note->text(), trKey("settings.scale.example", {{"code", "2012345012509"}}));

    // A second row: a price with its check digit after 24, four digits of item.
    field()->addButton()->click();
    TestEnv::flushEvents();
    ASSERT_EQ(field()->rows().size(), 2u);
    EXPECT_EQ(row(1).prefix->text(), QStringLiteral("21"));
    type(row(1).prefix, QStringLiteral("24"));
    chooseValue(row(1).value, 2);
    EXPECT_EQ(row(1).decimals->value(), 2);
    row(1).priceCheckDigit->click();
    TestEnv::flushEvents();
    EXPECT_EQ(row(1).note->text(), trKey("settings.scale.faultLength"));
    setBox(row(1).itemDigits, 4);
    EXPECT_EQ(row(1).note->text(), trKey("settings.scale.example", {{"code", "2412341001253"}}));
    // Each fault says what is wrong.
    setBox(row(1).valueDigits, 6);
    setBox(row(1).itemDigits, 3);
    EXPECT_EQ(row(1).note->text(), trKey("settings.scale.faultPriceCheckDigit"));
    setBox(row(1).valueDigits, 5);
    setBox(row(1).itemDigits, 4);
    type(row(0).prefix, QStringLiteral("29-20"));
    EXPECT_EQ(row(0).note->text(), trKey("settings.scale.faultPrefix"));
    type(row(0).prefix, QStringLiteral("20-23"));

    page->header()->saveButton()->button()->click();
    ASSERT_TRUE(answerAdminPassword(Answer::right));
    const std::vector<Pattern> expected{Pattern{QStringLiteral("20-23"), 5, 5, Value::grams, 3, false},
                                        Pattern{QStringLiteral("24"), 4, 5, Value::price, 2, true}};
    ASSERT_TRUE(TestEnv::waitUntil([&] { return EffectiveSettings::current().scalePatterns == expected; }));

    // Removed, the row goes and is saved gone.
    row(0).remove->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return field()->rows().size() == 1u; }));
    EXPECT_EQ(row(0).prefix->text(), QStringLiteral("24"));
    // Still unlocked: no password asked again.
    page->header()->saveButton()->button()->click();
    ASSERT_TRUE(TestEnv::waitUntil(
        [&] { return EffectiveSettings::current().scalePatterns == std::vector<Pattern>{expected[1]}; }));
}

// Writes the card with two patterns, one of them faulty, in both themes and both languages,
// into AMBREL_SCREENSHOT_DIR.
TEST_F(ScalePatternsTest, Screenshots) {
    const QString out = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    QDir().mkpath(out);
    for (const bool dark : {false, true}) {
        AppTheme::apply(dark, false);
        for (const char* locale : {"en", "ar"}) {
            Localization::instance().setLocale(QString::fromLatin1(locale));
            openPage(QSize(1280, 900));
            // The settings' draft outlives the page: rows added in an earlier round are there.
            while (field()->rows().size() < 2u) {
                field()->addButton()->click();
                TestEnv::flushEvents();
            }
            chooseValue(row(1).value, 2);
            if (!row(1).priceCheckDigit->isChecked()) row(1).priceCheckDigit->click();
            TestEnv::flushEvents();
            auto* card = field()->parentWidget()->parentWidget();
            page->scrollArea()->ensureWidgetVisible(card, 0, 0);
            TestEnv::waitForAnimations(window.get());
            const QString name =
                QStringLiteral("scale_patterns_%1_%2.png").arg(QLatin1String(dark ? "dark" : "light"), locale);
            EXPECT_TRUE(card->grab().save(QDir(out).filePath(name))) << name.toStdString();
            closePage();
        }
    }
    AppTheme::apply(false, false);
    Localization::instance().setLocale(QStringLiteral("en"));
}

}  // namespace
