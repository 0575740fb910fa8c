#pragma once

#include "core/utils/api_result.h"
#include "features/backup/data/models/backup_history_entry.h"
#include "features/backup/data/services/backup_file_service.h"
#include "features/settings/data/models/settings_model.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DatabaseService;
class BackupLocalDatasource;

// Backups of the live database: made as a consistent snapshot on the database worker,
// compressed and validated off the user-interface thread, recorded in backup_history and
// pruned by the retention policy; exports; restores behind a safety copy.
//
// No file is ever seen half-written under its final name: backups, exports, safety copies
// and the restored live file are written under a temporary name in their own folder,
// flushed, and renamed into place. A kill at any moment of a restore leaves the live file
// whole, with the old data or the new.
class BackupRepository {
public:
    // cacheFolder takes the validation's temporary file when a backup's own folder is not
    // writable.
    BackupRepository(std::shared_ptr<DatabaseService> database, std::shared_ptr<BackupLocalDatasource> history,
                     std::shared_ptr<BackupFileService> files, QString cacheFolder = {});
    ~BackupRepository();

    // What backups are stamped with: their file names, their rows' times and the names of
    // restores' safety copies. The system's time unless set.
    using Clock = std::function<QDateTime()>;
    void setClock(Clock now);

    // The setting as typed when it is not blank; else "backups" beside the live database.
    QString resolveBackupFolder(const QString& folderSetting) const;
    QCoro::Task<ApiResult<bool>> folderExists(QString folderPath);
    // Creates the folder and proves it writable; answers the resolved folder.
    QCoro::Task<ApiResult<QString>> prepareFolder(QString folderSetting);
    // The live database file's size, read off the user-interface thread.
    QCoro::Task<ApiResult<double>> liveDatabaseSizeMb();
    QCoro::Task<ApiResult<QList<BackupHistoryEntry>>> getHistory();
    // Records every complete backup in the resolved folder that no row lists: one whose
    // run was stopped after its file got its final name, before its row was written.
    // Complete: our own name, and the file passes the check a restore makes. Size and time
    // come from the file. Answers how many rows were added.
    QCoro::Task<ApiResult<int>> recordUnlistedBackups(QString folderSetting);

    QCoro::Task<ApiResult<BackupHistoryEntry>> createBackup(QString folderSetting, bool compressionEnabled,
                                                            BackupRetentionPolicy retention, BackupType type);
    // The file goes only when it is one of ours inside the resolved backup folder; the row
    // goes always.
    QCoro::Task<VoidResult> deleteBackup(BackupHistoryEntry entry, QString folderSetting = {});
    // Refused when the destination is the live database itself.
    QCoro::Task<ApiResult<QString>> exportDatabase(QString destinationPath);
    bool isLiveDatabasePath(const QString& path) const;
    static QString timestampStampForExport(const QDateTime& time);
    QCoro::Task<BackupValidationResult> validate(QString filePath, bool isCompressed);
    // unpackedPath: as BackupFileService::validateDatabaseFile takes it.
    QCoro::Task<BackupValidationResult> validate(QString filePath, bool isCompressed, QString unpackedPath);
    // Replaces the live database with the backup at sourcePath (".gz": compressed). The
    // source is checked, written beside the live file and opened there first; the live
    // file is only replaced by a file that opens with every table this build needs.
    // Answers the safety copy of the data replaced (empty when there was no live file). A
    // restore that fails leaves the live data as it was and no safety copy of it.
    QCoro::Task<ApiResult<QString>> importDatabase(QString sourcePath);
    // The history row of a safety copy a restore made, so it is listed with the backups.
    BackupHistoryEntry safetyCopyEntry(const QString& safetyPath);
    // Records the given backups again in the current database (after a restore replaced
    // its history), each only while its file still exists.
    QCoro::Task<VoidResult> keepEntries(QList<BackupHistoryEntry> entries);

    // A restore's failure when another program held the database file and the live data was
    // left (or put back) as it was: kind lockedNothingChanged, text kRestoreLocked.
    enum class RestoreFailure { lockedNothingChanged };
    static constexpr const char* kRestoreLocked =
        "The backup was not restored: another program was using the database file. Nothing was changed.";

    // The message a user reads for an error of the operations above.
    static QString describeError(const std::exception& error);
    QString generateId();

private:
    // flush false: the copy is read once and deleted, it need not reach the disk.
    QCoro::Task<> snapshotInto(QString targetPath, bool flush = true);
    // The live file compressed into targetPath as it is read, and its check; nothing when the
    // file is in write-ahead mode (its data is not all in the file).
    QCoro::Task<std::optional<BackupValidationResult>> compressLiveInto(QString targetPath);
    // Why the restore must not use this file, or nothing when it opens with every table.
    QCoro::Task<std::optional<QString>> refusalOfIncoming(QString path);
    // Whether the live file holds the safety copy's data again.
    QCoro::Task<bool> rollBackTo(QString safetyPath);
    QCoro::Task<> applyRetention(BackupRetentionPolicy retention, QString folder);
    bool isOwnBackupFile(const QString& filePath, const QString& folder) const;
    void pruneOldSafetyCopies(const QString& liveFolder) const;

    std::shared_ptr<DatabaseService> database_;
    std::shared_ptr<BackupLocalDatasource> history_;
    std::shared_ptr<BackupFileService> files_;
    QString cacheFolder_;
    Clock now_ = [] { return QDateTime::currentDateTime(); };
    // Backups between their file's final name and their row: never recorded twice.
    QSet<QString> beingRecorded_;
    // Files the check refused, by size and time: checked again only once they change.
    QHash<QString, std::pair<qint64, QDateTime>> refused_;
};
