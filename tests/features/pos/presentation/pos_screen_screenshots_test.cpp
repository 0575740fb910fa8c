// Renders the selling page into $AMBREL_SCREENSHOT_DIR in both themes and languages.
#include "pos_screen_fixture.h"

#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/theme/app_theme.h"
#include "core/utils/scale_code.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/screen_scale.h"
#include "core/widgets/sidebar/side_bar_layout.h"
#include "features/pos/presentation/dialogs/payment_dialogs.h"
#include "features/pos/presentation/widgets/pos_search_bar.h"
#include "support/scoped_settings.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QLineEdit>

namespace {

class PosScreenshots : public PosScreenFixture {
protected:
    void SetUp() override {
        dir_ = Screenshots::directory();
        if (dir_.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
        PosScreenFixture::SetUp();
    }
    void TearDown() override {
        PosScreenFixture::TearDown();
        Screenshots::restoreDefaults();
    }

    void seed() {
        const char* names[] = {"Sparkling water 500 ml", "Orange juice 1 L",         "Green tea, 20 bags",
                               "Salted crisps",          "Dark chocolate bar 100 g", "Espresso beans 1 kg",
                               "Oat biscuits",           "Mineral water 1.5 L",      "Lemonade can",
                               "Honey jar 250 g",        "Roasted almonds",          "Apple juice 1 L"};
        int i = 0;
        for (const char* name : names) {
            ++i;
            insertProduct("p" + std::to_string(100 + i), name, i % 5 == 0 ? 0 : 4 + i * 3, 1.5 + i * 0.5, 2.5 + i,
                          "SKU-" + std::to_string(100 + i));
        }
        setTax(true, 14);
    }

    void save(const char* name, bool dark, const QString& locale) {
        ASSERT_TRUE(Screenshots::save(window.get(), dir_, QLatin1String(name), dark, locale));
    }

    QString dir_;
};

TEST_F(PosScreenshots, CartConfirmationAndEmptyState) {
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            ScreenScale::instance().setWindowSize(QSize(1500, 860));
            database.exec("DELETE FROM sale_items");
            database.exec("DELETE FROM sales");
            database.exec("DELETE FROM products");
            openPage(QSize(1500, 860));
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            TestEnv::waitForAnimations();
            save("pos_empty_catalogue", dark, locale);
            window.reset();

            seed();
            openPage(QSize(1500, 860));
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            for (const char* id : {"p102", "p103", "p103", "p107"}) tapTile(id);
            cartUnits(4);
            TestEnv::waitUntil([&] { return cart()->rows().size() == 3; });
            TestEnv::waitForAnimations();
            save("pos_cart", dark, locale);

            cart()->paymentButtons()->tile(PaymentMethod::card)->click();
            auto* dialog = openConfirmation();
            TestEnv::waitForAnimations();
            save("pos_confirmation", dark, locale);
            if (dialog) dialog->confirmButton()->click();
            TestEnv::waitUntil([&] { return screen->insightCard()->insight().unitsSold > 0; });
            TestEnv::waitForAnimations();
            save("pos_after_sale", dark, locale);
            window.reset();
            database.exec("DELETE FROM settings");
        }
    }
}

// The counter as the cashier sees it at 1440 x 900 beside the open navigation column: the
// product tiles, the cart, the cash step, the split payment and the completed sale.
TEST_F(PosScreenshots, CounterAtItsWindowSize) {
    const QSize size(1440, 900);
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            ScreenScale::instance().setWindowSize(size);
            database.exec("DELETE FROM sale_payments");
            database.exec("DELETE FROM sale_items");
            database.exec("DELETE FROM sales");
            database.exec("DELETE FROM products");
            database.exec("INSERT OR IGNORE INTO categories (id, name) VALUES (2, 'Snacks')");
            seed();
            for (int i = 0; i < 12; ++i)
                insertProduct("s" + std::to_string(i), "Snack box, assorted flavours no " + std::to_string(i + 1), 9, 1,
                              2.25 + i);
            database.exec("UPDATE products SET category_id = 2 WHERE id LIKE 's%'");
            openPage(size, SideBarLayout::expandedWidth);
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            for (const char* id : {"p108", "p102", "p102", "s3"}) tapTile(id);
            cartUnits(4);
            TestEnv::waitUntil([&] { return cart()->rows().size() == 3; });
            TestEnv::waitForAnimations();
            save("pos_counter_1440", dark, locale);

            auto* confirmation = openConfirmation();
            ASSERT_TRUE(confirmation);
            confirmation->cashStep()->field()->setText(QStringLiteral("50"));
            TestEnv::waitForAnimations();
            save("pos_cash_step_1440", dark, locale);
            confirmation->confirmButton()->click();
            TestEnv::waitUntil([&] { return screen->completedDialog() && screen->completedDialog()->isVisible(); });
            TestEnv::waitForAnimations();
            save("pos_sale_completed_1440", dark, locale);
            screen->completedDialog()->newSaleButton()->click();
            TestEnv::waitForAnimations();

            for (const char* id : {"p101", "p104"}) tapTile(id);
            cartUnits(2);
            cart()->paymentButtons()->splitButton()->click();
            pos::SplitPaymentDialog* split = nullptr;
            TestEnv::waitUntil([&] {
                split = window->findChild<pos::SplitPaymentDialog*>();
                return split && split->isVisible();
            });
            ASSERT_TRUE(split);
            split->cashField()->setText(QStringLiteral("4"));
            split->tendered()->field()->setText(QStringLiteral("5"));
            TestEnv::waitForAnimations();
            save("pos_split_payment_1440", dark, locale);
            split->cancelButton()->click();
            TestEnv::waitForAnimations();

            // The card has no room beside the cart here: the toggle makes room for it.
            screen->analyticsToggle()->click();
            screen->searchBar()->chooseCategory(QStringLiteral("Snacks"));
            TestEnv::waitForAnimations();
            save("pos_insight_snacks_1440", dark, locale);
            window.reset();
            database.exec("DELETE FROM settings");
        }
    }
}

// At 1366 x 768: a long cart scrolled to its last line, a tile chosen with the arrow keys
// and the print button waiting for a receipt.
TEST_F(PosScreenshots, KeyboardChoiceAndLongCartAt1366) {
    const QSize size(1366, 768);
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            ScreenScale::instance().setWindowSize(size);
            database.exec("DELETE FROM products");
            seed();
            openPage(size, SideBarLayout::expandedWidth);
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            for (const char* id : {"p101", "p102", "p103", "p104", "p106", "p107", "p108", "p109", "p111"}) tapTile(id);
            cartUnits(9);
            TestEnv::waitForAnimations();
            QLineEdit* search = screen->searchBar()->field();
            QTest::keyClicks(search, QStringLiteral("juice"));
            QTest::keyClick(search, Qt::Key_Down);
            QTest::keyClick(search, locale == QLatin1String("ar") ? Qt::Key_Left : Qt::Key_Right);
            TestEnv::waitForAnimations();
            save("pos_keyboard_choice_1366", dark, locale);
            window.reset();
            database.exec("DELETE FROM settings");
        }
    }
}

// Scale labels in the cart: a weight, a price label and counted units.
TEST_F(PosScreenshots, ScaleLabelsInTheCart) {
    ScopedSettings restore;
    EffectiveSettingsValues values = EffectiveSettings::current();
    values.scalePatterns = {ScaleCode::Pattern{},
                            ScaleCode::Pattern{QStringLiteral("24"), 5, 4, ScaleCode::Value::price, 2, true}};
    EffectiveSettings::instance().set(values);
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            ScreenScale::instance().setWindowSize(QSize(1500, 860));
            database.exec("DELETE FROM products");
            seed();
            insertProduct("tomato", "Tomatoes", 50, 2, 3.75, "00012");
            insertProduct("beef", "Beef", 20, 300, 450, "00077");
            openPage(QSize(1500, 860));
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            for (const char* code : {"2000012012358", "2400077119991", "SKU-102"}) {
                QTest::keyClicks(screen->searchBar()->field(), QString::fromLatin1(code));
                QTest::keyClick(screen->searchBar()->field(), Qt::Key_Return);
                TestEnv::flushEvents();
            }
            TestEnv::waitUntil([&] { return cart()->rows().size() == 3; });
            TestEnv::waitForAnimations();
            save("pos_scale_labels", dark, locale);
            window.reset();
            database.exec("DELETE FROM settings");
        }
    }
}

}  // namespace

// At 1366 x 768: the counter opened in the other language with a sale on it, then switched to
// this one while open.
TEST_F(PosScreenshots, LanguageSwitchedWhileOpenAt1366) {
    const QSize size(1366, 768);
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale == QLatin1String("ar") ? QStringLiteral("en")
                                                                             : QStringLiteral("ar"));
            ScreenScale::instance().setWindowSize(size);
            database.exec("DELETE FROM products");
            seed();
            openPage(size);
            for (const char* id : {"p102", "p103", "p107"}) tapTile(id);
            cartUnits(3);
            Localization::instance().setLocale(locale);
            TestEnv::waitUntil([&] { return cart()->rows().size() == 3 && loaded(); });
            TestEnv::waitForAnimations();
            save("pos_language_switched_1366", dark, locale);
            window.reset();
            database.exec("DELETE FROM settings");
        }
    }
}
