#include "reports_hub_fixture.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "features/reports/presentation/screens/inventory_reports_screen.h"
#include "features/reports/presentation/screens/inventory_valuation_screen.h"
#include "features/reports/presentation/screens/operations_reports_screen.h"
#include "features/reports/presentation/screens/reports_screen.h"
#include "support/screenshots.h"
#include "support/test_env.h"

#include <QDir>
#include <QMenu>

using namespace reports;

namespace {
class ReportsHubScreenshots : public ReportsScreenFixture {};
}  // namespace

// The reports page on each of its inventory and operations screens, at two window sizes, in
// both themes and both languages, into AMBREL_SCREENSHOT_DIR.
TEST_F(ReportsHubScreenshots, InventoryAndOperationsScreens) {
    const QString out = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    QDir().mkpath(out);
    seedShop();

    auto* page = new ReportsScreen;
    show(page, QSize(1280, 720));
    TestEnv::waitForAnimations();

    struct Shot {
        const char* name;
        int tab;
        int chip;
    };
    const Shot shots[] = {
        {"sales", ReportsScreen::sales, 0},
        {"valuation", ReportsScreen::inventory, InventoryReportsScreen::valuation},
        {"low_stock", ReportsScreen::inventory, InventoryReportsScreen::lowStock},
        {"out_of_stock", ReportsScreen::inventory, InventoryReportsScreen::outOfStock},
        {"stock_movement", ReportsScreen::inventory, InventoryReportsScreen::stockMovement},
        {"supplier_purchases", ReportsScreen::operations, OperationsReportsScreen::supplierPurchases},
        {"adjustments", ReportsScreen::operations, OperationsReportsScreen::stockAdjustments},
    };
    for (const QSize size : {QSize(1280, 720), QSize(1600, 900)}) {
        window->resize(size);
        for (const bool dark : {false, true}) {
            AppTheme::apply(dark, false);
            for (const char* locale : {"en", "ar"}) {
                Localization::instance().setLocale(QString::fromLatin1(locale));
                for (const Shot& shot : shots) {
                    page->selectTab(shot.tab);
                    if (shot.tab == ReportsScreen::inventory) page->inventoryReports()->selectPage(shot.chip);
                    if (shot.tab == ReportsScreen::operations) page->operationsReports()->selectPage(shot.chip);
                    TestEnv::waitForAnimations();
                    const QString name = QStringLiteral("reports_%1x%2_%3_%4_%5.png")
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(QLatin1String(dark ? "dark" : "light"), QLatin1String(locale),
                                                  QLatin1String(shot.name));
                    EXPECT_TRUE(window->grab().save(QDir(out).filePath(name))) << name.toStdString();
                }
            }
        }
    }
    // The export button's choices, open over the valuation.
    window->resize(1280, 720);
    page->selectTab(ReportsScreen::inventory);
    page->inventoryReports()->selectPage(InventoryReportsScreen::valuation);
    InventoryValuationScreen* valuation = page->inventoryReports()->valuationScreen();
    for (const bool dark : {false, true}) {
        AppTheme::apply(dark, false);
        for (const char* locale : {"en", "ar"}) {
            Localization::instance().setLocale(QString::fromLatin1(locale));
            TestEnv::waitForAnimations();
            valuation->exportButton()->click();
            QMenu* menu = valuation->exportMenu();
            ASSERT_TRUE(TestEnv::waitUntil([menu] { return menu->isVisible(); }));
            EXPECT_TRUE(Screenshots::save(window.get(), out, QStringLiteral("reports_export_menu"), dark,
                                          QString::fromLatin1(locale), QSize(1280, 720)));
            menu->hide();
        }
    }
    AppTheme::apply(false, false);
    Localization::instance().setLocale(QStringLiteral("en"));
}
