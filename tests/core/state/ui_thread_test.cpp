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
        {"the settings", [] { (void)EffectiveSettings::current().currencyCode; }},
        {"a change of the settings", [] { EffectiveSettings::instance().set({}); }},
        {"money formatted with the settings", [] { (void)CurrencyFormatter::format(12.5); }},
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

TEST(UiThread, WorkersReadTheMoneysDecimalsAndTranslatedTexts) {
    EffectiveSettingsValues values;
    values.decimalPlaces = 3;
    EffectiveSettings::instance().set(values);
    bool onMain = true;
    int decimals = -1;
    QString text;
    runOnWorker([&] {
        onMain = UiThread::isCurrent();
        decimals = EffectiveSettings::moneyDecimals();
        text = trKey("common.cancel");
    });
    EXPECT_TRUE(UiThread::isCurrent());
    EXPECT_FALSE(onMain);
    EXPECT_EQ(decimals, 3);
    EXPECT_EQ(text, Localization::instance().translate(QStringLiteral("common.cancel")));
}
