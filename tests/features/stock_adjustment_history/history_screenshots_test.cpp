// Renders the adjustment history page into $AMBREL_SCREENSHOT_DIR in both themes and
// languages: the table, the side panel, the dialog and the error view.

#include "history_page_fixture.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/screen_scale.h"
#include "features/stock_adjustment_history/presentation/cubit/stock_adjustment_history_cubit.h"
#include "features/stock_adjustment_history/presentation/screens/stock_adjustment_history.h"
#include "features/stock_adjustment_history/presentation/screens/stock_adjustment_history_view.h"
#include "support/screenshots.h"
#include "support/test_env.h"

#include <QApplication>

using namespace stock_adjustment_history;

namespace {

class HistoryScreenshots : public HistoryPageFixture {
protected:
    void SetUp() override {
        dir_ = Screenshots::directory();
        if (dir_.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
        const char* names[] = {"Sparkling water 500 ml",   "Orange juice 1 L",    "Green tea, 20 bags", "Salted crisps",
                               "Dark chocolate bar 100 g", "Espresso beans 1 kg", "Oat biscuits"};
        for (int i = 0; i < 7; ++i) insertProduct("p" + std::to_string(i), names[i], "SKU-10" + std::to_string(i));
        const char* reasons[] = {"damaged", "inventoryCount", "correction", "expired",
                                 "theft",   "lost",           "sample",     "other"};
        const char* statuses[] = {"completed", "completed", "draft", "cancelled"};
        const char* people[] = {"Admin", "Mona", "Sam"};
        for (int i = 0; i < 18; ++i) {
            std::vector<Line> lines;
            for (int l = 0; l <= (i * 5) % 7; ++l)
                lines.push_back({"p" + std::to_string((i + l) % 7), (l % 3 == 1 ? -1.0 : 1.0) * (2 + (i + l) % 9),
                                 static_cast<double>((i * 7 + l * 3) % 30)});
            insertAdjustment("3f2a9c4e-" + std::to_string(1000 + i * 37) + "-4b7d-9e21", storedNowPlus(-i * 9000 - 300),
                             reasons[i % 8], statuses[i % 4], people[i % 3], (i % 3 - 1) * (125.5 + i * 40), lines);
        }
        // the newest, stored by another program with a reason of its own
        insertAdjustment("3f2a9c4e-0999-4b7d-9e21", storedNowPlus(-150), "Found in storage", "completed", "Mona", 62.5,
                         {{"p3", 5, 12}});
    }
    void TearDown() override {
        window.reset();
        Screenshots::restoreDefaults();
    }

    void save(const QString& name, bool dark, const QString& locale) {
        ASSERT_TRUE(Screenshots::save(window.get(), dir_, QStringLiteral("adjustment_history_") + name, dark, locale));
    }

    QString dir_;
};

TEST_F(HistoryScreenshots, TablePanelDialogAndError) {
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            ScreenScale::instance().setWindowSize(QSize(1600, 900));
            openPage(QSize(1600, 900));
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            TestEnv::waitForAnimations();
            save("table", dark, locale);
            clickRow(2);
            TestEnv::waitForAnimations();
            save("panel", dark, locale);

            ScreenScale::instance().setWindowSize(QSize(1180, 800));
            openPage(QSize(1180, 800));
            if (locale == QLatin1String("ar")) window->setLayoutDirection(Qt::RightToLeft);
            clickRow(0);
            TestEnv::waitForAnimations();
            save("dialog", dark, locale);
            if (view()->openDialog()) view()->openDialog()->reject();
            TestEnv::waitForAnimations();

            db.exec("UPDATE stock_adjustments SET status = 'Completed' WHERE rowid = 1");
            page->cubit()->loadAdjustments();
            waitForResult();
            TestEnv::waitForAnimations();
            save("error", dark, locale);
            db.exec("UPDATE stock_adjustments SET status = 'completed' WHERE rowid = 1");
        }
    }
}

}  // namespace
