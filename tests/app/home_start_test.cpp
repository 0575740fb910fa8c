#include "app/my_app.h"
#include "app/startup.h"
#include "core/dependency_injection/service_locator.h"
#include "core/logger/debug_logger.h"
#include "core/navigation/app_navigator.h"
#include "core/networking/backend_session_store.h"
#include "core/startup/startup_gate.h"
#include "core/theme/app_theme.h"
#include "features/auth/presentation/screens/login_screen.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/landing_page/presentation/screens/landing_page.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "support/test_env.h"

#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A start in a fresh data root against the given backend endpoint.
MyApp* startWith(const QTemporaryDir& base, const char* backendUrl) {
    qputenv("LOCALAPPDATA", QFile::encodeName(base.path()));
    qputenv("AMBREL_BACKEND_URL", backendUrl);
    // The session file lives in the process's configuration folder, which an earlier
    // test's sign-in may have written.
    QFile::remove(BackendSessionStore::defaultPath());
    serviceLocator().reset();
    DebugLogger::init();
    TestEnv::wait(Startup::run({}));
    qunsetenv("AMBREL_BACKEND_URL");
    return qobject_cast<MyApp*>(Startup::mainWindow()->centralWidget());
}

}  // namespace

TEST(HomeStart, AnUnresolvableBackendOpensTheHomeShellWithoutSignInOrFirstRunPage) {
    QTemporaryDir base;
    MyApp* root = startWith(base, "https://ambrel-offline.invalid");
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return root->findChild<HomeScreen*>() != nullptr; }));
    EXPECT_EQ(root->startupGate()->answer(), StartupGate::Answer::no);
    EXPECT_TRUE(root->isFirstRun());
    EXPECT_EQ(root->findChild<LandingPage*>(), nullptr);

    // The theme follows the settings' appearance section.
    ASSERT_TRUE(
        TestEnv::waitUntil([&] { return root->settingsCubit()->loadStatus() != SettingsCubit::LoadStatus::loading; }));
    for (const ThemeModeOption mode : {ThemeModeOption::dark, ThemeModeOption::light, ThemeModeOption::dark}) {
        AppearanceSettings appearance = root->settingsCubit()->state().settings.appearance;
        appearance.themeMode = mode;
        root->settingsCubit()->updateAppearance(appearance);
        EXPECT_EQ(AppTheme::isDark(), mode == ThemeModeOption::dark);
    }
    AppearanceSettings appearance = root->settingsCubit()->state().settings.appearance;
    appearance.themeMode = ThemeModeOption::system;
    root->settingsCubit()->updateAppearance(appearance);
    EXPECT_EQ(AppTheme::isDark(), AppTheme::systemPrefersDark());
    delete Startup::mainWindow();
}

TEST(HomeStart, AResolvableBackendWaitsForTheProbeThenAsksForSignIn) {
    QTemporaryDir base;
    MyApp* root = startWith(base, "http://localhost:9");
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return root->startupGate()->answer() != StartupGate::Answer::pending; }));
    EXPECT_EQ(root->startupGate()->answer(), StartupGate::Answer::yes);
    // No stored session: the sign-in screen, alone on the stack.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return qobject_cast<auth::LoginScreen*>(rootNavigatorKey().currentPage()); }));
    EXPECT_EQ(rootNavigatorKey().depth(), 1);
    EXPECT_EQ(root->findChild<LandingPage*>(), nullptr);
    EXPECT_EQ(root->findChild<HomeScreen*>(), nullptr);
    delete Startup::mainWindow();
}
