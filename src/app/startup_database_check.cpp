/*
 * Checks the live database file in order: prepare the paths, bring over older data, inspect the
 * file, ask about a found copy, restore it if accepted, then protect the live file. The file work
 * goes through one LiveDatabaseGuard in background jobs, and each job is awaited before the next
 * step starts. The question is a dialog that run() awaits, so nothing is restored without an
 * accepted answer. A failed restore leaves run() as an exception, which skips the protecting step.
 */
#include "app/startup_database_check.h"

#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/storage/app_paths_service.h"
#include "core/utils/background.h"
#include "features/backup/data/repositories/backup_repository.h"
#include "features/backup/data/services/live_database_guard.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QPointer>

#include <stdexcept>

namespace {

// Answers true only when the dialog closes with QDialog::Accepted; any other way of closing it
// counts as declining. Only the unreadable state gets the "damaged" texts, every other state gets
// the "missing" ones, so the caller must filter out healthy findings first.
QCoro::Task<bool> askToRestore(LiveDatabaseFinding finding, QWidget* parent) {
    const bool damaged = finding.state == LiveDatabaseFinding::State::unreadable;
    const QString date = DateTimeFormat::dateTime(finding.offeredTime);
    auto* dialog = new AppConfirmDialog(
        AppConfirmDialog::Options{
            .title = trKey(damaged ? "app.recovery.damagedTitle" : "app.recovery.missingTitle"),
            .message = trKey(damaged ? "app.recovery.damagedMessage" : "app.recovery.missingMessage",
                             {{QStringLiteral("date"), date},
                              {QStringLiteral("file"), QDir::toNativeSeparators(finding.offeredCopy)}}),
            .onConfirm = {},
            .icon = QStringLiteral("restore"),
            .iconColor = QColor::fromRgba(0xFFBA1A1A),
            .iconBackgroundColor = QColor(0xBA, 0x1A, 0x1A, 0x1A),
            .confirmLabel = trKey("app.recovery.restore")},
        parent);
    dialog->setObjectName(QStringLiteral("StartupRecoveryDialog"));
    auto answer = awaitDialog(dialog);
    const int code = co_await answer;
    co_return code == QDialog::Accepted;
}

}  // namespace

namespace StartupDatabaseCheck {

QCoro::Task<> run(std::shared_ptr<AppPathsService> paths, QString backupFolderSetting, QWidget* parent) {
    // The window can be destroyed during the waits below. The QPointer then turns null, and the
    // question gets no parent instead of a dangling one.
    QPointer<QWidget> window = parent;
    paths->init();
    // A database copied from an older installation is no missing database.
    auto migrate = paths->migrateLegacyDataIfPresent();
    co_await migrate;

    const QString databaseDir = paths->databaseDir();
    // Two folders are always searched, the one beside the database and the configured backups
    // directory. A third is added only when the setting holds more than spaces.
    QStringList backupFolders{QDir(databaseDir).filePath(QStringLiteral("backups")), paths->backupsDir()};
    if (!backupFolderSetting.trimmed().isEmpty()) backupFolders << backupFolderSetting;
    // Shared, because each background job captures its own reference and so keeps the guard alive
    // while it runs.
    auto guard = std::make_shared<LiveDatabaseGuard>(QDir(databaseDir).filePath(QStringLiteral("inventory.db")),
                                                     backupFolders, paths->cacheDir());
    // Both calls share one job so that the leftovers are gone before the inspection looks at the
    // files.
    auto inspection = runInBackground([guard] {
        guard->removeStaleTemporaries();
        return guard->inspect();
    });
    const LiveDatabaseFinding finding = co_await inspection;

    // With no copy to offer there is nothing to ask, so a missing or unreadable file passes
    // without a dialog here.
    if (finding.state != LiveDatabaseFinding::State::healthy && !finding.offeredCopy.isEmpty()) {
        const QString line =
            QStringLiteral("Live database %1; offering %2")
                .arg(finding.state == LiveDatabaseFinding::State::unreadable ? QStringLiteral("unreadable")
                                                                             : QStringLiteral("missing or empty"),
                     finding.offeredCopy);
        DebugLogger::log(line);
        auto question = askToRestore(finding, window);
        const bool accepted = co_await question;
        if (accepted) {
            const QString copy = finding.offeredCopy;
            auto restore = runInBackground([guard, copy] { guard->restore(copy); });
            try {
                co_await restore;
                DebugLogger::log(QStringLiteral("Restored the live database from ") + copy);
            } catch (const std::exception& error) {
                // Replaces the technical error with a translated sentence that contains its
                // description, since this text travels on as the reason of the failure.
                throw std::runtime_error(
                    trKey("app.recovery.failed", {{QStringLiteral("error"), BackupRepository::describeError(error)}})
                        .toStdString());
            }
        } else {
            DebugLogger::log(QStringLiteral("The copy was not restored"));
        }
    }
    // Reached for a healthy file, after a successful restore and after a declined one.
    auto protect = runInBackground([guard] { guard->protectLiveFile(); });
    co_await protect;
}

}  // namespace StartupDatabaseCheck
