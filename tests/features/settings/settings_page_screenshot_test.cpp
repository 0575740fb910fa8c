#include "core/dialogs/app_confirm_dialog.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "features/backup/data/repositories/backup_repository.h"
#include "features/backup/presentation/sections/backup_section.h"
#include "features/backup/presentation/widgets/backup_history_card.h"
#include "features/settings/presentation/screens/settings_body.h"
#include "settings_page_fixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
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
                auto* card = qobject_cast<backup::BackupSection*>(page->backupCard());
                ASSERT_TRUE(TestEnv::waitUntil(
                    [&] { return card->history()->rows().size() == 3 && !card->folderStatus()->isChecking(); }));
                TestEnv::waitForAnimations(window.get());
                QScrollBar* bar = page->scrollArea()->verticalScrollBar();
                const int step = page->scrollArea()->viewport()->height();
                int index = 0;
                for (int position = 0;; position += step) {
                    bar->setValue(position);
                    TestEnv::waitForAnimations(window.get());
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

// Writes a restore's confirmation and its result, in both themes and both languages.
TEST_F(SettingsPageScreenshots, RestoreConfirmationAndResult) {
    const QString out = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
    if (out.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    QDir().mkpath(out);
    const auto made =
        TestEnv::wait(backupRepository->createBackup({}, true, BackupRetentionPolicy::keepLast10, BackupType::manual));
    ASSERT_TRUE(made.isSuccess()) << made.error().message.toStdString();
    // Three tax invoices issued after the copy: the confirmation says so.
    QFile counter(QDir(database.folder()).filePath(QStringLiteral("tax_numbers.json")));
    ASSERT_TRUE(counter.open(QIODevice::WriteOnly));
    counter.write(R"({"T1":{"invoice":3}})");
    counter.close();
    auto shown = [&](const char* name) {
        AppConfirmDialog* dialog = nullptr;
        TestEnv::waitUntil([&] {
            dialog = openDialog<AppConfirmDialog>();
            return dialog && dialog->objectName() == QLatin1String(name);
        });
        return dialog && dialog->objectName() == QLatin1String(name) ? dialog : nullptr;
    };
    for (const bool dark : {false, true}) {
        AppTheme::apply(dark, false);
        for (const char* locale : {"en", "ar"}) {
            Localization::instance().setLocale(QString::fromLatin1(locale));
            openPage();
            auto* card = qobject_cast<backup::BackupSection*>(page->backupCard());
            ASSERT_TRUE(TestEnv::waitUntil([&] { return !card->history()->rows().isEmpty(); }));
            backup::HistoryRow* row = nullptr;
            for (backup::HistoryRow* candidate : card->history()->rows())
                if (candidate->entry().id == made.data().id) row = candidate;
            ASSERT_NE(row, nullptr);
            row->restoreButton()->click();
            const QString theme = QLatin1String(dark ? "dark" : "light");
            AppConfirmDialog* confirmation = shown("BackupConfirmDialog");
            ASSERT_NE(confirmation, nullptr);
            TestEnv::waitForAnimations(confirmation);
            confirmation->grab().save(
                QDir(out).filePath(QStringLiteral("restore_confirm_%1_%2.png").arg(theme, QLatin1String(locale))));
            confirmation->confirmButton()->click();
            ASSERT_TRUE(answerAdminPassword());
            AppConfirmDialog* result = shown("BackupResultDialog");
            ASSERT_NE(result, nullptr);
            TestEnv::waitForAnimations(result);
            result->grab().save(
                QDir(out).filePath(QStringLiteral("restore_result_%1_%2.png").arg(theme, QLatin1String(locale))));
            result->confirmButton()->click();
            TestEnv::flushEvents();
            closePage();
        }
    }
    AppTheme::apply(false, false);
    Localization::instance().setLocale(QStringLiteral("en"));
}

// Restoring a backup older than the last tax invoices says how many it loses before the
// user confirms.
TEST_F(SettingsPageScreenshots, ARestoreSaysHowManyTaxDocumentsItLoses) {
    const auto made =
        TestEnv::wait(backupRepository->createBackup({}, true, BackupRetentionPolicy::keepLast10, BackupType::manual));
    ASSERT_TRUE(made.isSuccess()) << made.error().message.toStdString();
    // Ten invoices issued after the copy, as the numbers kept beside the live file say.
    QFile counter(QDir(database.folder()).filePath(QStringLiteral("tax_numbers.json")));
    ASSERT_TRUE(counter.open(QIODevice::WriteOnly));
    counter.write(R"({"T1":{"invoice":10}})");
    counter.close();
    openPage();
    auto* card = qobject_cast<backup::BackupSection*>(page->backupCard());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !card->history()->rows().isEmpty(); }));
    card->history()->rows().first()->restoreButton()->click();
    AppConfirmDialog* confirmation = nullptr;
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        confirmation = openDialog<AppConfirmDialog>();
        return confirmation && confirmation->objectName() == QLatin1String("BackupConfirmDialog");
    }));
    EXPECT_TRUE(confirmation->messageLabel()->text().contains(trPlural("settings.backup.taxDocumentsLost", 10)))
        << confirmation->messageLabel()->text().toStdString();
    confirmation->cancelButton()->click();
    TestEnv::flushEvents();
    closePage();
}

}  // namespace
