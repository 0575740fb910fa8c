// Renders the stock adjustment editor into $AMBREL_SCREENSHOT_DIR in both themes and
// languages, so it can be looked at without starting the application.

#include "adjustment_page_fixture.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/screen_scale.h"
#include "features/stock_adjustment/presentation/cubit/stock_adjustment_cubit.h"
#include "features/stock_adjustment/presentation/screens/stock_adjustment_page.h"
#include "features/stock_adjustment/presentation/sections/product_search_section.h"
#include "features/stock_adjustment/presentation/sections/reason_dropdown.h"
#include "support/screenshots.h"

#include <QApplication>

using namespace stock_adjustment;

namespace {

class StockAdjustmentScreenshots : public AdjustmentPageFixture {
protected:
    void SetUp() override {
        dir_ = Screenshots::directory();
        if (dir_.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
        insertProduct("t", "Green tea, 20 bags", 3, 1.25, 10);
        insertProduct("w", "Sparkling water 500 ml", 40, 0.4, 12, "'6221000450'");
    }
    void TearDown() override {
        window.reset();
        Screenshots::restoreDefaults();
    }

    void save(const QString& name, bool dark, const QString& locale, QSize size) {
        ASSERT_TRUE(Screenshots::save(window.get(), dir_, name, dark, locale, size));
    }

    QString dir_;
};

}  // namespace

TEST_F(StockAdjustmentScreenshots, EmptyWithANegativeLineAndTheDialog) {
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            for (QSize size : {QSize(1600, 900), QSize(1100, 720)}) {
                AppTheme::apply(dark, false);
                Localization::instance().setLocale(locale);
                ScreenScale::instance().setWindowSize(size);
                openPage(size);
                if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
                TestEnv::waitForAnimations();
                save("adjustment_empty", dark, locale, size);

                pick(QStringLiteral("Cola"));
                pick(QStringLiteral("Green tea, 20 bags"));
                pick(QStringLiteral("Sparkling water 500 ml"));
                pick(QStringLiteral("Chips"));
                typeQuantity(0, QStringLiteral("5"));
                typeQuantity(1, QStringLiteral("-5"));
                typeQuantity(2, QStringLiteral("-30"));
                page->cubit()->selectRow(
                    page->cubit()->state().index() == 1
                        ? std::get<StockAdjustmentLoaded>(page->cubit()->state()).adjustment.items[0].id
                        : QString());
                page->searchSection()->reasonDropdown()->choose(2);
                page->setFocus();
                TestEnv::waitForAnimations();
                save("adjustment_lines", dark, locale, size);

                page->cubit()->requestCompleteAdjustment();
                TestEnv::waitForAnimations();
                save("adjustment_dialog", dark, locale, size);
                page->cubit()->dismissCompleteDialog();
                TestEnv::waitForAnimations();
                window.reset();
                TestEnv::waitForAnimations();
            }
        }
    }
}
