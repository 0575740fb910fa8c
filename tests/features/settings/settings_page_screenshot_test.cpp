#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "features/backup/data/repository/backup_repository.h"
#include "features/settings/presentation/screens/settings_body.h"
#include "settings_page_fixture.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>

namespace {

class SettingsPageScreenshots : public SettingsPageFixture {};

// Writes the whole page, scrolled down screen by screen, at two window sizes, in both
// themes and both languages, into AMBREL_SCREENSHOT_DIR.
TEST_F(SettingsPageScreenshots, WholePageScrolled) {
    const QString out = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    QDir().mkpath(out);
    addUnit("Piece");
    addUnit("Box");
    for (int i = 0; i < 3; ++i) {
        if (i > 0) waitForSettle(1100);  // backup names carry their second
        const auto made = TestEnv::wait(backupRepository->createBackup(
            {}, i == 1, BackupRetentionPolicy::keepLast10, i == 2 ? BackupType::automatic : BackupType::manual));
        ASSERT_TRUE(made.isSuccess()) << made.error().message.toStdString();
    }

    for (const QSize size : {QSize(1280, 720), QSize(1600, 900)}) {
        for (const bool dark : {false, true}) {
            AppTheme::apply(dark, false);
            for (const char* locale : {"en", "ar"}) {
                Localization::instance().setLocale(QString::fromLatin1(locale));
                openPage(size);
                waitForSettle(300);
                QScrollBar* bar = page->scrollArea()->verticalScrollBar();
                const int step = page->scrollArea()->viewport()->height();
                int index = 0;
                for (int position = 0;; position += step) {
                    bar->setValue(position);
                    waitForSettle(60);
                    const QString name = QStringLiteral("settings_%1x%2_%3_%4_%5.png")
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(QLatin1String(dark ? "dark" : "light"), QLatin1String(locale))
                                             .arg(index++);
                    EXPECT_TRUE(window->grab().save(QDir(out).filePath(name))) << name.toStdString();
                    if (position >= bar->maximum()) break;
                }
                closePage();
            }
        }
    }
}

}  // namespace
