#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "features/organization/presentation/screens/organization_error_screen.h"
#include "support/test_env.h"

#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

// The organisation error screen in both themes and languages, into AMBREL_SCREENSHOT_DIR.
TEST(OrganizationScreenshots, ErrorScreen) {
    const QString out = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    QDir().mkpath(out);
    for (const bool dark : {false, true}) {
        AppTheme::apply(dark, false);
        for (const char* locale : {"en", "ar"}) {
            Localization::instance().setLocale(QString::fromLatin1(locale));
            OrganizationErrorScreen screen(QStringLiteral("auth.errors.noConnection"), {[] {}, [] {}, [] {}});
            screen.resize(1280, 720);
            screen.show();
            QTimer pause;
            pause.setSingleShot(true);
            pause.start(50);
            TestEnv::waitUntil([&] { return !pause.isActive(); });
            ASSERT_TRUE(screen.grab().save(QDir(out).filePath(
                QStringLiteral("organization_error_%1_%2.png").arg(dark ? "dark" : "light", locale))));
        }
    }
    Localization::instance().setLocale(QStringLiteral("en"));
    AppTheme::apply(false, false);
}
