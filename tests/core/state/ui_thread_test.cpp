// The window's objects stop a debug build where another thread reaches them; what workers are
// given to read (the money's decimals, translated texts) does not.
#include "core/utils/ui_thread.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/theme/app_theme.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

struct ThreadReach {
    const char* name;
    std::function<void()> touch;
};

void runOnWorker(const std::function<void()>& touch) { std::thread(touch).join(); }

}  // namespace

TEST(UiThreadDeathTest, TheWindowsObjectsReachedFromAWorkerStopADebugBuild) {
#ifdef QT_NO_DEBUG
    GTEST_SKIP() << "a release build compiles the checks out";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ThreadReach reaches[] = {
        {"a change of the settings", [] { EffectiveSettings::instance().set({}); }},
        {"the theme's colours", [] { (void)AppTheme::colors(); }},
        {"the theme's density", [] { (void)AppTheme::dense(8); }},
        {"a change of the language", [] { Localization::instance().loadWithoutSaving(QStringLiteral("en")); }},
    };
    for (const ThreadReach& reach : reaches) {
        SCOPED_TRACE(reach.name);
        reach.touch();
        EXPECT_DEATH(runOnWorker(reach.touch), "reached off the user-interface thread");
    }
}

TEST(UiThread, WorkersReadThePublishedSettingsMoneyAndTranslatedTexts) {
    EffectiveSettingsValues values;
    values.decimalPlaces = 3;
    EffectiveSettings::instance().set(values);
    bool onMain = true;
    int decimals = -1;
    int published = -1;
    QString money;
    QString text;
    // Documents are written off the window's thread: they read the settings published last.
    runOnWorker([&] {
        onMain = UiThread::isCurrent();
        decimals = EffectiveSettings::moneyDecimals();
        published = EffectiveSettings::current().decimalPlaces;
        money = CurrencyFormatter::format(12.5);
        text = trKey("common.cancel");
    });
    EXPECT_EQ(published, 3);
    EXPECT_EQ(money, CurrencyFormatter::format(12.5));
    EXPECT_TRUE(UiThread::isCurrent());
    EXPECT_FALSE(onMain);
    EXPECT_EQ(decimals, 3);
    EXPECT_EQ(text, Localization::instance().translate(QStringLiteral("common.cancel")));
}
