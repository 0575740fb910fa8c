// Renders the selling page into $AMBREL_SCREENSHOT_DIR in both themes and languages.
#include "pos_screen_fixture.h"

#include "support/screenshots.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/utils/screen_scale.h"

#include <QApplication>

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
        const char* names[] = {"Sparkling water 500 ml", "Orange juice 1 L", "Green tea, 20 bags", "Salted crisps",
                               "Dark chocolate bar 100 g", "Espresso beans 1 kg", "Oat biscuits", "Mineral water 1.5 L",
                               "Lemonade can", "Honey jar 250 g", "Roasted almonds", "Apple juice 1 L"};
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
            settle(100);
            save("pos_empty_catalogue", dark, locale);
            window.reset();

            seed();
            openPage(QSize(1500, 860));
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            for (const char* id : {"p102", "p103", "p103", "p107"}) tapTile(id);
            cartUnits(4);
            TestEnv::waitUntil([&] { return cart()->rows().size() == 3; });
            settle(150);
            save("pos_cart", dark, locale);

            cart()->paymentButtons()->tile(PaymentMethod::card)->click();
            auto* dialog = openConfirmation();
            settle(150);
            save("pos_confirmation", dark, locale);
            if (dialog) dialog->confirmButton()->click();
            TestEnv::waitUntil([&] { return screen->insightCard()->insight().unitsSold > 0; });
            settle(300);
            save("pos_after_sale", dark, locale);
            window.reset();
            database.exec("DELETE FROM settings");
        }
    }
}

}  // namespace
