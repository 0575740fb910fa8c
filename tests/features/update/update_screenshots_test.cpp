#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "features/update/presentation/dialogs/optional_update_dialog.h"
#include "features/update/presentation/screens/update_required_screen.h"
#include "support/test_env.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

const QString kNotes =
    QStringLiteral("• Faster product search\n• Receipts print the store's tax number\n• Fixes for backups");

}  // namespace

// The required-update screen and the optional-update dialog, in both themes and languages,
// with and without a download link, into AMBREL_SCREENSHOT_DIR.
TEST(UpdateScreenshots, RequiredScreenAndOptionalDialog) {
    const QString out = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    QDir().mkpath(out);
    for (const bool dark : {false, true}) {
        AppTheme::apply(dark, false);
        for (const char* locale : {"en", "ar"}) {
            Localization::instance().setLocale(QString::fromLatin1(locale));
            const QString suffix = QStringLiteral("%1_%2").arg(dark ? "dark" : "light", locale);
            for (const bool withLink : {true, false}) {
                const std::optional<QString> url =
                    withLink ? std::optional<QString>(QStringLiteral("https://example.com/setup.exe")) : std::nullopt;
                const QString kind = withLink ? QStringLiteral("link") : QStringLiteral("nolink");
                UpdateRequiredScreen screen(QStringLiteral("1.0.0"), QStringLiteral("1.3.0"), kNotes, url);
                screen.resize(1280, 720);
                screen.show();
                TestEnv::waitForAnimations();
                ASSERT_TRUE(screen.grab().save(QDir(out).filePath("update_required_" + kind + "_" + suffix + ".png")));

                QWidget host;
                host.resize(1280, 720);
                host.show();
                auto* dialog =
                    new OptionalUpdateDialog(QStringLiteral("1.0.0"), QStringLiteral("1.2.0"), kNotes, url, &host);
                dialog->open();
                TestEnv::waitForAnimations();
                // The dialog is a window of its own over the host.
                ASSERT_TRUE(
                    dialog->grab().save(QDir(out).filePath("update_optional_dialog_" + kind + "_" + suffix + ".png")));
                dialog->done(0);
                delete dialog;
            }
        }
    }
    Localization::instance().setLocale(QStringLiteral("en"));
    AppTheme::apply(false, false);
}
