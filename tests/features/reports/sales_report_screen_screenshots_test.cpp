// Renders the sales and profit reports into $AMBREL_SCREENSHOT_DIR: loaded, locked, empty
// and failed, in both themes and both languages.

#include "report_kit_screen_fixture.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "features/reports/presentation/cubit/profit_report_cubit.h"
#include "features/reports/presentation/cubit/sales_report_cubit.h"
#include "features/reports/presentation/screens/profit_report_screen.h"
#include "features/reports/presentation/screens/sales_report_screen.h"
#include "support/test_env.h"

#include <QDir>

#include <QScrollArea>
#include <cmath>

using namespace reports;

namespace {

class ReportScreenshots : public ReportScreenFixture {
protected:
    void SetUp() override {
        dir_ = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
        if (dir_.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
        QDir().mkpath(dir_);
    }
    void TearDown() override {
        window.reset();
        AppTheme::apply(false, false);
        Localization::instance().setLocale(QStringLiteral("en"));
    }

    void seed() {
        const char* names[] = {"Sparkling water 500 ml", "Orange juice 1 L", "Green tea, 20 bags", "Salted crisps"};
        for (int i = 0; i < 4; ++i) {
            addProduct("p" + std::to_string(i), names[i], "SKU-" + std::to_string(i), 1 + i % 2, 1.5 + i, 40);
        }
        const char* methods[] = {"cash", "card", "mixed", "cash"};
        const char* cashiers[] = {"Mona", "Karim", "Admin"};
        for (int i = 0; i < 27; ++i) {
            const std::string id = "S-2025-" + std::to_string(1100 + i);
            const QDateTime at(QDate(2025, 2, 27).addDays(i * 6 / 27), QTime(9 + i % 8, (i * 7) % 60));
            const double subtotal = 35 + (i * 37) % 240;
            const std::string status = i == 4 ? "refunded" : (i == 11 ? "cancelled" : "completed");
            addSale(id, at.toString("yyyy-MM-dd HH:mm:ss").toStdString(), subtotal, i % 4 == 0 ? 5 : 0,
                    std::round(subtotal * 14) / 100, status, methods[i % 4], cashiers[i % 3]);
            addSaleLine(id, "p" + std::to_string(i % 4), 2 + i % 5, 1.5 + i % 4);
            // Named by the till's number, as the point of sale stores a sale.
            db.exec("UPDATE sales SET number = 'T1-00" + std::to_string(1100 + i) + "' WHERE id = '" + id + "'");
        }
    }

    void save(QWidget* w, const QString& name, bool dark, const QString& locale) {
        const QString file = QStringLiteral("%1_%2_%3.png").arg(name, dark ? "dark" : "light", locale);
        ASSERT_TRUE(w->grab().save(QDir(dir_).filePath(file)));
    }

    template <typename Screen, typename Cubit>
    void shoot(const QString& name, std::function<std::shared_ptr<Cubit>()> make, int width = 1400, int height = 1500,
               std::function<void(Cubit&)> after = {}) {
        for (bool dark : {false, true}) {
            for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
                AppTheme::apply(dark, false);
                Localization::instance().setLocale(locale);
                auto cubit = make();
                auto* screen = new Screen(cubit);
                mount(screen, width, height);
                if (Localization::instance().isRightToLeft()) window->setLayoutDirection(Qt::RightToLeft);
                TestEnv::waitUntil([&] { return cubit->state().status != ReportStatus::loading; });
                if (after) {
                    after(*cubit);
                    TestEnv::waitUntil([&] { return cubit->state().status != ReportStatus::loading; });
                }
                TestEnv::waitForAnimations();
                save(window.get(), name, dark, locale);
                window.reset();
                TestEnv::waitForAnimations();
            }
        }
    }

    QString dir_;
};

}  // namespace

TEST_F(ReportScreenshots, SalesLoadedAndLocked) {
    seed();
    std::function<std::shared_ptr<SalesReportCubit>()> make = [this] { return salesCubit(); };
    shoot<SalesReportScreen, SalesReportCubit>("sales_report_locked", make);
    unlock();
    shoot<SalesReportScreen, SalesReportCubit>("sales_report_loaded", make);
    shoot<SalesReportScreen, SalesReportCubit>("sales_report_narrow", make, 860, 1700);
    // As a 1440 wide window shows it beside the sidebar.
    shoot<SalesReportScreen, SalesReportCubit>("sales_report_1440", make, 1180, 1500);
}

TEST_F(ReportScreenshots, SalesEmptyAndError) {
    std::function<std::shared_ptr<SalesReportCubit>()> make = [this] { return salesCubit(); };
    shoot<SalesReportScreen, SalesReportCubit>("sales_report_empty", make, 1400, 1100);
    db.exec("DROP TABLE sale_items");
    shoot<SalesReportScreen, SalesReportCubit>("sales_report_error", make, 1400, 1100);
}

TEST_F(ReportScreenshots, ProfitLoadedLockedEmptyAndError) {
    seed();
    std::function<std::shared_ptr<ProfitReportCubit>()> make = [this] { return profitCubit(); };
    shoot<ProfitReportScreen, ProfitReportCubit>("profit_report_locked", make);
    unlock();
    shoot<ProfitReportScreen, ProfitReportCubit>("profit_report_loaded", make);
    db.exec("DELETE FROM sale_items; DELETE FROM sales");
    shoot<ProfitReportScreen, ProfitReportCubit>("profit_report_empty", make, 1400, 1000);
    db.exec("DROP TABLE sale_items");
    shoot<ProfitReportScreen, ProfitReportCubit>("profit_report_error", make, 1400, 1000);
}
