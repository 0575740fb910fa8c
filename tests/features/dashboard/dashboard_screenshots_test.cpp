// Renders the dashboard page into $AMBREL_SCREENSHOT_DIR: empty, loading and loaded, at two
// sizes, in both themes and both languages. Each shot is the whole page, top to bottom.

#include "dashboard_page_fixture.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/screen_scale.h"
#include "features/dashboard/presentation/cubit/dashboard_cubit.h"

#include <QDir>
#include <QPainter>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace {

class DashboardScreenshots : public ::testing::Test, public DashboardPageFixture {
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
        const char* names[] = {"Sparkling water 500 ml", "Orange juice 1 L",         "Green tea, 20 bags",
                               "Salted crisps",          "Dark chocolate bar 100 g", "Basmati rice 5 kg",
                               "Olive oil 750 ml",       "Instant coffee 200 g"};
        for (int i = 0; i < 8; ++i) {
            const std::string sku = "'SKU-" + std::to_string(1000 + i) + "'";
            addProduct("q" + std::to_string(i), names[i], i % 3 == 0 ? 0 : 2 + i, i < 5 ? "5" : "3", 1.5 + i,
                       sku.c_str());
        }
        int n = 0;
        for (int day = 6; day >= 0; --day) {
            for (int k = 0; k <= (6 - day) % 4 + 1; ++k) {
                const std::string time = (9 + k < 10 ? "0" : "") + std::to_string(9 + k) + ":15:00";
                addSale("S-2026-" + std::to_string(1000 + ++n), at(day, time.c_str()),
                        {{"q" + std::to_string((n + k) % 8), double(1 + k % 3), 12.5 + n % 5},
                         {"q" + std::to_string((n + 3) % 8), 1, 40}},
                        0, "'completed'", k % 2 ? "'Mona'" : "NULL");
            }
        }
        // Most sales numbered by their till; the first ones, from before, by their ids.
        db.exec("UPDATE sales SET number = printf('T1-%06d', rowid) WHERE rowid > 3");
        addSupplier("s1", "Nile Traders");
        addSupplier("s2", "Delta Foods");
        for (int i = 0; i < 6; ++i)
            addReceipt("REC-" + std::to_string(501 + i), i % 2 ? "s1" : "s2", at(i, "08:30:00"), 1 + i % 3,
                       "q" + std::to_string(i));
    }

    void shoot(const QString& name, int width, int height) {
        window->resize(width, height);
        TestEnv::waitForAnimations();
        QWidget* page = screen->content();
        page->resize(screen->scrollArea()->viewport()->width(), page->heightForWidth(page->width()) > 0
                                                                    ? page->heightForWidth(page->width())
                                                                    : page->sizeHint().height());
        TestEnv::waitForAnimations();
        const QImage top = window->grab().toImage();
        const QImage whole = page->grab().toImage();
        const QString base = QStringLiteral("%1_%2x%3_%4_%5")
                                 .arg(name)
                                 .arg(width)
                                 .arg(height)
                                 .arg(AppTheme::isDark() ? "dark" : "light", Localization::instance().locale());
        QImage framed(whole.size(), QImage::Format_ARGB32);
        framed.fill(AppTheme::current().pageBackground);
        QPainter(&framed).drawImage(0, 0, whole);
        ASSERT_TRUE(top.save(QDir(dir_).filePath(base + QStringLiteral(".png"))));
        ASSERT_TRUE(framed.save(QDir(dir_).filePath(base + QStringLiteral("_full.png"))));
    }

    void each(const std::function<void()>& open, const QString& name) {
        for (bool dark : {false, true}) {
            for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
                AppTheme::apply(dark, false);
                Localization::instance().setLocale(locale);
                for (const QSize size : {QSize(1280, 720), QSize(1600, 900)}) {
                    open();
                    shoot(name, size.width(), size.height());
                    window.reset();
                    TestEnv::waitForAnimations();
                }
            }
        }
    }

    QString dir_;
};

TEST_F(DashboardScreenshots, EmptyLoadingAndLoaded) {
    each([this] { openPage(); }, QStringLiteral("dashboard_empty"));
    repository->hold = true;
    each([this] { openPage(1280, 720, false); }, QStringLiteral("dashboard_loading"));
    repository->hold = false;
    seed();
    each(
        [this] {
            openPage();
            unlock();
        },
        QStringLiteral("dashboard_loaded"));
}

}  // namespace
