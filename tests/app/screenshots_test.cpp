#include "support/screenshots.h"
#include "app/my_app.h"
#include "app/startup.h"
#include "core/admin_auth/admin_auth_cubit.h"
#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/navigation/home_cubit.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/state/effective_settings.h"
#include "core/storage/preference_store.h"
#include "core/theme/app_theme.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/sidebar/side_bar_layout.h"
#include "core/widgets/sidebar/sidebar_cubit.h"
#include "core/widgets/sidebar/sidebar_nav_entry.h"
#include "core/widgets/splash_screen.h"
#include "demo_data.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/settings/presentation/dialogs/welcome_dialog.h"
#include "offline_start.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString slug(const QString& key) { return QString(key).replace(QLatin1Char('.'), QLatin1Char('_')); }

}  // namespace

// Writes a PNG of every destination of the home shell, over the demo catalogue, at two
// window sizes, in both themes and both languages, into AMBREL_SCREENSHOT_DIR.
TEST(Screenshots, HomeShellDestinations) {
    const QString out = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    QDir().mkpath(out);

    QTemporaryDir base;
    qputenv("LOCALAPPDATA", QFile::encodeName(base.path()));
    const QString databasePath = base.filePath(QStringLiteral("Ambrel/Database/inventory.db"));
    QDir().mkpath(QFileInfo(databasePath).absolutePath());
    DemoDataOptions options;
    options.productCount = 300;
    TestEnv::wait(writeDemoDatabase(databasePath, options));

    QMainWindow* window = startOffline();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return window->findChild<HomeScreen*>() != nullptr; }));
    HomeScreen* home = window->findChild<HomeScreen*>();

    // The splash screen, once its entrance has played.
    {
        SplashScreen splash;
        splash.resize(1280, 720);
        splash.show();
        TestEnv::waitForAnimations();
        for (const bool dark : {false, true}) {
            AppTheme::apply(dark, false);
            splash.grab().save(QDir(out).filePath(
                QStringLiteral("splash_1280x720_%1.png").arg(QLatin1String(dark ? "dark" : "light"))));
        }
    }

    const QList<SidebarNavEntry>& entries = SidebarNavEntry::all();
    for (const QSize size : {QSize(1280, 720), QSize(1600, 900)}) {
        window->resize(size);
        for (const bool dark : {false, true}) {
            AppTheme::apply(dark, false);
            for (const char* locale : {"en", "ar"}) {
                Localization::instance().setLocale(QString::fromLatin1(locale));
                for (int index = 0; index < entries.size(); ++index) {
                    home->homeCubit()->navigate(index);
                    TestEnv::waitForAnimations(window);
                    const QString name = QStringLiteral("home_%1x%2_%3_%4_%5_%6.png")
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(QLatin1String(dark ? "dark" : "light"), QLatin1String(locale))
                                             .arg(index, 2, 10, QLatin1Char('0'))
                                             .arg(slug(entries[index].labelKey));
                    EXPECT_TRUE(window->grab().save(QDir(out).filePath(name))) << name.toStdString();
                }
            }
        }
    }
    // A collapsed sidebar, as the toggle leaves it.
    window->resize(1600, 900);
    Localization::instance().setLocale(QStringLiteral("en"));
    AppTheme::apply(false, false);
    home->homeCubit()->navigate(HomeDestination::dashboard);
    serviceLocator().get<SidebarCubit>()->collapse();
    TestEnv::waitForAnimations();
    window->grab().save(QDir(out).filePath(QStringLiteral("home_1600x900_light_en_collapsed.png")));
    serviceLocator().get<SidebarCubit>()->expand();
    TestEnv::waitForAnimations();
    // A compact window collapses the sidebar and hides its toggle.
    window->setMinimumSize(0, 0);
    window->resize(1100, 720);
    TestEnv::waitForAnimations();
    window->grab().save(QDir(out).filePath(QStringLiteral("home_1100x720_light_en_compact.png")));
    // Compact density with large text, on the dashboard, products and the point of sale,
    // unlocked: the figures shown and the sidebar's Lock button with them.
    window->resize(1280, 720);
    serviceLocator().get<AdminSessionUnlockNotifier>()->unlock();
    EffectiveSettingsValues appearance = EffectiveSettings::current();
    appearance.compactDensity = true;
    appearance.largeText = true;
    EffectiveSettings::instance().set(appearance);
    for (const bool dark : {false, true}) {
        AppTheme::apply(dark, false);
        for (const char* locale : {"en", "ar"}) {
            Localization::instance().setLocale(QString::fromLatin1(locale));
            for (int index : {HomeDestination::dashboard, HomeDestination::products, HomeDestination::pointOfSale}) {
                home->homeCubit()->navigate(index);
                TestEnv::waitForAnimations();
                const QString name = QStringLiteral("dense_large_1280x720_%1_%2_%3.png")
                                         .arg(QLatin1String(dark ? "dark" : "light"), QLatin1String(locale),
                                              slug(entries[index].labelKey));
                EXPECT_TRUE(window->grab().save(QDir(out).filePath(name))) << name.toStdString();
            }
        }
    }
    delete window;
}

// A first start on an empty shop: the welcome over the dashboard, then every destination
// as an empty shop shows it, in both themes and languages, into AMBREL_SCREENSHOT_DIR.
TEST(Screenshots, FirstStartWelcomeAndEmptyPages) {
    const QString out = Screenshots::directory();
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    QTemporaryDir base;
    qputenv("LOCALAPPDATA", QFile::encodeName(base.path()));
    const QString doneKey = QString::fromLatin1(settings::WelcomeDialog::kDoneKey);
    PreferenceStore::instance().remove(doneKey);
    QMainWindow* window = startOffline();
    ASSERT_NE(window, nullptr);
    window->resize(1280, 720);
    auto openWelcome = [window] {
        settings::WelcomeDialog* found = nullptr;
        TestEnv::waitUntil([&] {
            for (auto* dialog : window->findChildren<settings::WelcomeDialog*>())
                if (dialog->isVisible()) found = dialog;
            return found != nullptr;
        });
        return found;
    };
    // The application offers it by itself; skipping it is final.
    settings::WelcomeDialog* offered = openWelcome();
    ASSERT_NE(offered, nullptr);
    QPointer<settings::WelcomeDialog> alive(offered);
    offered->skipButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !alive || !alive->isVisible(); }));
    EXPECT_EQ(PreferenceStore::instance().getBool(doneKey), true);
    for (const bool dark : {false, true}) {
        for (const char* locale : {"en", "ar"}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(QString::fromLatin1(locale));
            // Built again in the language shown; without a preference file it stores nothing.
            auto* welcome = new settings::WelcomeDialog(serviceLocator().get<SettingsCubit>(),
                                                        serviceLocator().get<AdminAuthCubit>(), nullptr, window);
            welcome->open();
            TestEnv::waitForAnimations();
            EXPECT_TRUE(Screenshots::save(window, out, QStringLiteral("first_start_welcome"), dark,
                                          QString::fromLatin1(locale), QSize(1280, 720)));
            welcome->finish();  // refused: the fields name what is missing
            TestEnv::waitForAnimations();
            EXPECT_TRUE(Screenshots::save(window, out, QStringLiteral("first_start_welcome_refused"), dark,
                                          QString::fromLatin1(locale), QSize(1280, 720)));
            welcome->skip();
            delete welcome;
            TestEnv::waitForAnimations();
        }
    }
    Screenshots::restoreDefaults();

    HomeScreen* home = window->findChild<HomeScreen*>();
    ASSERT_NE(home, nullptr);
    const QList<SidebarNavEntry>& entries = SidebarNavEntry::all();
    for (const bool dark : {false, true}) {
        AppTheme::apply(dark, false);
        for (const char* locale : {"en", "ar"}) {
            Localization::instance().setLocale(QString::fromLatin1(locale));
            for (int index = 0; index < entries.size(); ++index) {
                home->homeCubit()->navigate(index);
                TestEnv::waitForAnimations(window);
                const QString name = QStringLiteral("empty_%1_%2")
                                         .arg(index, 2, 10, QLatin1Char('0'))
                                         .arg(slug(entries[index].labelKey));
                EXPECT_TRUE(Screenshots::save(window, out, name, dark, QString::fromLatin1(locale)))
                    << name.toStdString();
            }
        }
    }
    Screenshots::restoreDefaults();
    delete window;
}
