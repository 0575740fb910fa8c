#include "features/backup/data/repositories/backup_repository.h"

#include "core/database/database_service.h"
#include "core/database/schema.h"
#include "core/database/schema_check.h"
#include "core/database/tax_journal.h"
#include "core/logger/debug_logger.h"
#include "core/utils/background.h"
#include "features/backup/data/datasources/backup_local_datasource.h"
#include "features/backup/data/services/backup_steps.h"

#include <QCoro/QCoroFuture>

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Transaction.h>

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>

namespace {

constexpr int kSafetyCopiesKept = 3;

qint64 nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

constexpr int kSnapshotPagesPerStep = 256;

const char* const kExportOntoLive = "The export cannot replace the live database. Choose another file name or folder.";
const char* const kSchemaMismatch = "This file does not match the Ambrel database schema and cannot be used.";
const char* const kUnreadable = "This backup file appears to be corrupted or unreadable.";

// Another program held the file: SQLite's busy or locked, or the snapshot's own wait given up.
bool isLocked(const std::exception& error) {
    if (const auto* sqlError = dynamic_cast<const SQLite::Exception*>(&error)) {
        const int primary = sqlError->getErrorCode() & 0xff;
        return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    }
    return false;
}

bool isDiskFull(const std::exception& error, const QString& folder) {
    if (const auto* fileError = dynamic_cast<const FileSystemError*>(&error)) return fileError->code() == ENOSPC;
    if (const auto* sqlError = dynamic_cast<const SQLite::Exception*>(&error)) {
        const int primary = sqlError->getErrorCode() & 0xff;
        return primary == SQLITE_FULL || (primary == SQLITE_IOERR && BackupFileService::isNearlyFull(folder));
    }
    return false;
}

// SQLite reports a full disk in its own words; callers tell the user in theirs.
[[noreturn]] void rethrowAsFileError(const SQLite::Exception& error, const QString& path) {
    if (isDiskFull(error, QFileInfo(path).absolutePath()))
        throw FileSystemError(QStringLiteral("Could not write %1: %2").arg(path, QString::fromUtf8(error.what())),
                              ENOSPC, false);
    throw error;
}

const QRegularExpression& ownBackupName() {
    static const QRegularExpression name(QStringLiteral("\\Ainventory_backup_\\d{8}_\\d{6}\\.db(\\.gz)?\\z"));
    return name;
}

QString cleanAbsolute(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// Holds a path in a set for as long as it lives.
class HeldPath {
public:
    HeldPath(QSet<QString>& set, QString path) : set_(set), path_(std::move(path)) { set_.insert(path_); }
    ~HeldPath() { set_.remove(path_); }
    HeldPath(const HeldPath&) = delete;
    HeldPath& operator=(const HeldPath&) = delete;

private:
    QSet<QString>& set_;
    QString path_;
};

using FileStamp = std::pair<qint64, QDateTime>;

struct UnlistedScan {
    QList<BackupHistoryEntry> complete;  // without ids
    QHash<QString, FileStamp> refused;   // the refused files still there
};

void removeQuietly(const QString& path) {
    if (!path.isEmpty()) QFile::remove(path);
}

// A stale journal must never roll into the file that replaces the live one.
void removeCompanions(const QString& livePath) {
    for (const char* suffix : {"-journal", "-wal", "-shm"}) QFile::remove(livePath + QLatin1String(suffix));
}

}  // namespace

BackupRepository::BackupRepository(std::shared_ptr<DatabaseService> database,
                                   std::shared_ptr<BackupLocalDatasource> history,
                                   std::shared_ptr<BackupFileService> files, QString cacheFolder)
    : database_(std::move(database)),
      history_(std::move(history)),
      files_(std::move(files)),
      cacheFolder_(std::move(cacheFolder)) {}

BackupRepository::~BackupRepository() = default;

void BackupRepository::setClock(Clock now) { now_ = std::move(now); }

QString BackupRepository::resolveBackupFolder(const QString& folderSetting) const {
    if (!folderSetting.trimmed().isEmpty()) return folderSetting;
    return QDir(QFileInfo(database_->databasePath()).absolutePath()).filePath(QStringLiteral("backups"));
}

QString BackupRepository::describeError(const std::exception& error) {
    const QString diskFull = QStringLiteral("The destination disk is full. Free up space and try again.");
    if (const auto* fileError = dynamic_cast<const FileSystemError*>(&error)) {
        if (fileError->pathMissing()) return QStringLiteral("The selected folder or file could not be found.");
#ifdef Q_OS_WIN
        const bool denied = fileError->code() == 5;
        const bool full = fileError->code() == 112;
#else
        const bool denied = fileError->code() == EACCES || fileError->code() == EPERM;
        const bool full = fileError->code() == ENOSPC || fileError->code() == EDQUOT;
#endif
        if (denied) return QStringLiteral("Permission denied. Check folder permissions and try again.");
        if (full) return diskFull;
        const QString message = QString::fromUtf8(error.what());
        return message.isEmpty() ? QStringLiteral("A file system error occurred.") : message;
    }
    if (const auto* sqlError = dynamic_cast<const SQLite::Exception*>(&error))
        if ((sqlError->getErrorCode() & 0xff) == SQLITE_FULL) return diskFull;
    return QString::fromUtf8(error.what());
}

QString BackupRepository::generateId() {
    return QStringLiteral("%1_%2").arg(nowMicros()).arg(QRandomGenerator::system()->generate());
}

QCoro::Task<ApiResult<bool>> BackupRepository::folderExists(QString folderPath) {
    auto files = files_;
    auto work = runInBackground([files, folderPath] { return files->directoryExists(folderPath); });
    try {
        const bool exists = co_await work;
        co_return Success<bool>{exists};
    } catch (const std::exception& error) {
        co_return ApiResult<bool>::failure(describeError(error));
    }
}

QCoro::Task<ApiResult<QString>> BackupRepository::prepareFolder(QString folderSetting) {
    const QString folder = resolveBackupFolder(folderSetting);
    auto files = files_;
    auto work = runInBackground([files, folder] {
        files->ensureDirectory(folder);
        const QString probe = QDir(folder).filePath(QStringLiteral(".write_check_%1").arg(nowMicros()));
        try {
            files->writeFile(probe, QByteArrayLiteral("ok"));
        } catch (...) {
            removeQuietly(probe);
            throw;
        }
        files->deleteFile(probe);
    });
    try {
        co_await work;
        co_return Success<QString>{folder};
    } catch (const std::exception& error) {
        co_return ApiResult<QString>::failure(describeError(error));
    }
}

QCoro::Task<ApiResult<double>> BackupRepository::liveDatabaseSizeMb() {
    auto files = files_;
    const QString path = database_->databasePath();
    auto work = runInBackground([files, path] { return static_cast<double>(files->fileSizeBytes(path)) / 1048576.0; });
    try {
        const double sizeMb = co_await work;
        co_return Success<double>{sizeMb};
    } catch (const std::exception& error) {
        co_return ApiResult<double>::failure(describeError(error));
    }
}

QCoro::Task<ApiResult<QList<BackupHistoryEntry>>> BackupRepository::getHistory() {
    auto history = history_;
    co_return co_await history->getAllEntries();
}

QCoro::Task<ApiResult<int>> BackupRepository::recordUnlistedBackups(QString folderSetting) {
    const QString folder = resolveBackupFolder(folderSetting);
    auto history = history_;
    const auto listed = co_await history->getAllEntries();
    if (listed.isFailure()) co_return listed.castFailure<int>();
    QStringList rowPaths;
    for (const BackupHistoryEntry& entry : listed.data()) rowPaths << entry.filePath;

    auto files = files_;
    const QString cache = cacheFolder_;
    const QHash<QString, FileStamp> refusedBefore = refused_;
    auto scanning = runInBackground([files, folder, rowPaths, refusedBefore, cache] {
        UnlistedScan scan;
        if (QFileInfo(folder).canonicalFilePath().isEmpty()) return scan;  // no folder yet
        QSet<QString> listedPaths;
        for (const QString& path : rowPaths) {
            listedPaths << cleanAbsolute(path);
            const QString canonical = QFileInfo(path).canonicalFilePath();
            if (!canonical.isEmpty()) listedPaths << canonical;
        }
        // Links stay out: a row for one could not delete its file, which would come back.
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo& file : entries) {
            if (!ownBackupName().match(file.fileName()).hasMatch()) continue;
            if (listedPaths.contains(cleanAbsolute(file.absoluteFilePath())) ||
                listedPaths.contains(file.canonicalFilePath()))
                continue;
            const QString path = QDir(folder).filePath(file.fileName());
            const FileStamp stamp{file.size(), file.lastModified()};
            const auto seen = refusedBefore.constFind(path);
            if (seen != refusedBefore.constEnd() && *seen == stamp) {
                scan.refused.insert(path, stamp);
                continue;
            }
            const bool compressed = file.fileName().endsWith(QLatin1String(".gz"));
            const BackupValidationResult check = files->validateDatabaseFile(path, compressed, cache);
            if (!check.isValid()) {
                scan.refused.insert(path, stamp);
                continue;
            }
            BackupHistoryEntry entry;
            entry.fileName = file.fileName();
            entry.filePath = path;
            entry.sizeBytes = stamp.first;
            entry.compressionEnabled = compressed;
            entry.dbUserVersion = check.userVersion().value_or(0);
            entry.createdAt = stamp.second;
            scan.complete.append(entry);
        }
        return scan;
    });
    const UnlistedScan scan = co_await scanning;
    refused_ = scan.refused;

    int recorded = 0;
    for (BackupHistoryEntry entry : scan.complete) {
        // A backup of this run records its own row.
        if (beingRecorded_.contains(cleanAbsolute(entry.filePath))) continue;
        entry.id = generateId();
        const auto inserted = co_await history->insertUnlistedEntry(entry);
        if (inserted.isFailure()) co_return inserted.castFailure<int>();
        if (!inserted.data()) continue;
        ++recorded;
        DebugLogger::log(QStringLiteral("BackupRepository: recorded a backup that had no row: ") + entry.filePath);
    }
    co_return Success<int>{recorded};
}

QCoro::Task<> BackupRepository::snapshotInto(QString targetPath, bool flush) {
    auto database = database_;
    auto files = files_;
    // Created by us first: owner-only, and a folder we may not write to fails with the
    // system's own error instead of SQLite's "unable to open database file".
    auto claim = runInBackground([files, targetPath] { files->createPrivateFile(targetPath); });
    co_await claim;
    // A page-by-page copy through the live connection: consistent even while writes are
    // queued, since the worker runs one thing at a time.
    auto copy = database->run([targetPath, flush](SQLite::Database& db) {
        try {
            {
                SQLite::Database target(QFile::encodeName(targetPath).toStdString(), SQLite::OPEN_READWRITE);
                // A temporary file until it is renamed: it needs no journal of its own, and
                // it is flushed once, whole, below.
                target.exec("PRAGMA journal_mode = OFF");
                target.exec("PRAGMA synchronous = OFF");
                SQLite::Backup backup(target, db);
                // Another process may hold a write lock for a moment; wait for it as a reader would.
                for (int waits = 0;;) {
                    const int result = backup.executeStep(kSnapshotPagesPerStep);
                    if (result == SQLITE_DONE) break;
                    if (result == SQLITE_OK) {
                        BackupSteps::reach("snapshot.step");
                        continue;
                    }
                    if (++waits >= 500) throw SQLite::Exception("database is locked", SQLITE_BUSY);
                    QThread::msleep(10);
                }
            }
            if (flush) BackupFileService::syncFile(targetPath);
        } catch (const SQLite::Exception& error) {
            rethrowAsFileError(error, targetPath);
        }
    });
    co_await copy;
}

QCoro::Task<std::optional<BackupValidationResult>> BackupRepository::compressLiveInto(QString targetPath) {
    auto database = database_;
    auto files = files_;
    const QString livePath = database_->databasePath();
    const QString cache = cacheFolder_;
    // The live file itself is read while the worker holds a read transaction on it: nothing
    // of this program writes meanwhile, and another program cannot commit, so the bytes are
    // one consistent database, compressed as they are read. Its check runs beside the
    // compression on a read-only connection of its own.
    auto work = database->run([files, livePath, targetPath,
                               cache](SQLite::Database& db) -> std::optional<BackupValidationResult> {
        if (QString::fromStdString(db.execAndGet("PRAGMA journal_mode").getString()).toLower() == QLatin1String("wal"))
            return std::nullopt;
        SQLite::Transaction reading(db);
        db.execAndGet("SELECT COUNT(*) FROM sqlite_master");  // takes the shared lock now
        auto check =
            runInBackground([files, livePath, cache] { return files->validateDatabaseFile(livePath, false, cache); });
        std::exception_ptr failure;
        try {
            files->compressFile(livePath, targetPath);
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        check.waitForFinished();
        if (failure) std::rethrow_exception(failure);
        return check.result();
    });
    co_return co_await work;
}

QCoro::Task<ApiResult<BackupHistoryEntry>> BackupRepository::createBackup(QString folderSetting,
                                                                          bool compressionEnabled,
                                                                          BackupRetentionPolicy retention,
                                                                          BackupType type) {
    using Result = ApiResult<BackupHistoryEntry>;
    const QString folder = resolveBackupFolder(folderSetting);
    const QString livePath = database_->databasePath();
    auto files = files_;
    QString targetPath;
    QString snapshotPath;
    QString writtenPath;
    try {
        if (!files->fileExists(livePath))
            co_return Result::failure(QStringLiteral("The live database file could not be found."));
        auto ensure = runInBackground([files, folder] { files->ensureDirectory(folder); });
        co_await ensure;

        const QString fileName = BackupFileService::buildTimestampedBaseName(now_()) +
                                 (compressionEnabled ? QStringLiteral(".db.gz") : QStringLiteral(".db"));
        const QString candidate = QDir(folder).filePath(fileName);
        if (files->fileExists(candidate))
            co_return Result::failure(QStringLiteral("A backup with this name already exists. Please try again."));
        targetPath = candidate;
        HeldPath recording(beingRecorded_, cleanAbsolute(targetPath));
        writtenPath = BackupFileService::temporaryPathFor(targetPath, QStringLiteral("write"));

        std::optional<BackupValidationResult> checked;
        try {
            if (compressionEnabled) {
                auto compressing = compressLiveInto(writtenPath);
                checked = co_await compressing;
            }
            // A file in write-ahead mode holds part of its data beside it: a snapshot first.
            if (compressionEnabled && !checked) {
                snapshotPath = BackupFileService::temporaryPathFor(targetPath, QStringLiteral("snapshot"));
                co_await snapshotInto(snapshotPath, false);
                auto check = validate(snapshotPath, false, QString());
                auto write = runInBackground(
                    [files, snapshotPath, writtenPath] { files->compressFile(snapshotPath, writtenPath); });
                std::exception_ptr failure;
                try {
                    co_await write;
                } catch (const std::exception&) {
                    failure = std::current_exception();
                }
                checked = co_await check;
                if (failure) std::rethrow_exception(failure);
                auto remove = runInBackground([files, snapshotPath] { files->deleteFile(snapshotPath); });
                co_await remove;
            } else if (!compressionEnabled) {
                co_await snapshotInto(writtenPath);
            }
        } catch (const std::exception& error) {
            removeQuietly(snapshotPath);
            removeQuietly(writtenPath);
            co_return Result::failure(describeError(error));
        }

        if (!checked) {
            auto check = validate(writtenPath, false, QString());
            checked = co_await check;
        }
        const BackupValidationResult validation = *checked;
        if (!validation.isValid()) {
            removeQuietly(writtenPath);
            co_return Result::failure(QStringLiteral("Backup failed validation and was discarded: ") +
                                      validation.message().value_or(QString()));
        }
        auto commit = runInBackground([files, writtenPath, targetPath] { files->commitFile(writtenPath, targetPath); });
        co_await commit;
        BackupSteps::reach("backup.committed");

        BackupHistoryEntry entry;
        entry.id = generateId();
        entry.fileName = fileName;
        entry.filePath = targetPath;
        entry.sizeBytes = files->fileSizeBytes(targetPath);
        entry.type = type;
        entry.compressionEnabled = compressionEnabled;
        entry.appVersion = QStringLiteral("1.0.0");
        entry.dbUserVersion = validation.userVersion().value_or(6);
        entry.createdAt = now_();

        auto history = history_;
        const auto inserted = co_await history->insertEntry(entry);
        if (inserted.isFailure()) co_return inserted.castFailure<BackupHistoryEntry>();
        co_await applyRetention(retention, folder);
        co_return Success<BackupHistoryEntry>{entry};
    } catch (const std::exception& error) {
        // Only the temporary files: a file under the final name is a complete backup.
        removeQuietly(snapshotPath);
        removeQuietly(writtenPath);
        co_return Result::failure(describeError(error));
    }
}

bool BackupRepository::isOwnBackupFile(const QString& filePath, const QString& folder) const {
    const QFileInfo file(filePath);
    if (!ownBackupName().match(file.fileName()).hasMatch()) return false;
    const QString canonicalFile = file.canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFile.isEmpty() || canonicalFolder.isEmpty()) return false;
    return QFileInfo(canonicalFile).absolutePath() == canonicalFolder;
}

QCoro::Task<> BackupRepository::applyRetention(BackupRetentionPolicy retention, QString folder) {
    const auto count = BackupRetentionPolicies::keepCount(retention);
    if (!count) co_return;
    auto history = history_;
    const auto all = co_await history->getAllEntries();
    if (all.isFailure() || all.data().size() <= *count) co_return;
    QStringList staleIds;
    QStringList staleFiles;
    for (qsizetype i = *count; i < all.data().size(); ++i) {
        const BackupHistoryEntry& entry = all.data().at(i);
        staleIds << entry.id;
        // Paths come from the database, which a restore can replace: only our own files
        // inside the backup folder are ever deleted.
        if (isOwnBackupFile(entry.filePath, folder)) staleFiles << entry.filePath;
    }
    auto files = files_;
    auto removal = runInBackground([files, staleFiles] {
        for (const QString& path : staleFiles) {
            try {
                files->deleteFile(path);
            } catch (const std::exception& error) {
                // Its row goes all the same: the file is an old copy the next prune does not
                // see, so the log names it.
                DebugLogger::log(QStringLiteral("BackupRepository: could not delete the old backup %1: %2")
                                     .arg(path, QString::fromUtf8(error.what())));
            }
        }
    });
    co_await removal;
    co_await history->deleteEntries(staleIds);
}

QCoro::Task<VoidResult> BackupRepository::deleteBackup(BackupHistoryEntry entry, QString folderSetting) {
    try {
        const QString folder = resolveBackupFolder(folderSetting);
        if (isOwnBackupFile(entry.filePath, folder)) {
            auto files = files_;
            const QString path = entry.filePath;
            auto removal = runInBackground([files, path] {
                if (files->fileExists(path)) files->deleteFile(path);
            });
            co_await removal;
        }
    } catch (const std::exception& error) {
        co_return VoidResult::failure(describeError(error));
    }
    auto history = history_;
    const auto deleted = co_await history->deleteEntry(entry.id);
    if (deleted.isFailure()) co_return deleted.castFailure<std::monostate>();
    co_return successVoid();
}

QString BackupRepository::timestampStampForExport(const QDateTime& time) {
    return BackupFileService::timestampStamp(time);
}

bool BackupRepository::isLiveDatabasePath(const QString& path) const {
    const QFileInfo target(path);
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    if (folder.isEmpty()) return false;
    const QString resolved = target.exists() ? target.canonicalFilePath() : QDir(folder).filePath(target.fileName());
    QString live;
    try {
        live = QFileInfo(database_->databasePath()).canonicalFilePath();
    } catch (const std::logic_error&) {
        return false;  // no database yet: nothing to overwrite
    }
    if (live.isEmpty()) return false;
    // The journal files count too: a file there would be taken for the live file's journal.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        if (resolved == live + QLatin1String(suffix)) return true;
    return false;
}

QCoro::Task<ApiResult<QString>> BackupRepository::exportDatabase(QString destinationPath) {
    QString temporary;
    try {
        const QString livePath = database_->databasePath();
        if (!files_->fileExists(livePath))
            co_return ApiResult<QString>::failure(QStringLiteral("The live database file could not be found."));
        if (isLiveDatabasePath(destinationPath))
            co_return ApiResult<QString>::failure(QString::fromLatin1(kExportOntoLive));
        temporary = BackupFileService::temporaryPathFor(destinationPath, QStringLiteral("export"));
        co_await snapshotInto(temporary);
        auto files = files_;
        auto move =
            runInBackground([files, temporary, destinationPath] { files->commitFile(temporary, destinationPath); });
        co_await move;
        co_return Success<QString>{destinationPath};
    } catch (const std::exception& error) {
        removeQuietly(temporary);
        co_return ApiResult<QString>::failure(describeError(error));
    }
}

QCoro::Task<BackupValidationResult> BackupRepository::validate(QString filePath, bool isCompressed) {
    auto files = files_;
    const QString cache = cacheFolder_;
    const QString numbersFile =
        QFileInfo(database_->databasePath()).absoluteDir().filePath(QStringLiteral("tax_numbers.json"));
    auto work = runInBackground([files, filePath, isCompressed, cache, numbersFile] {
        return files->validateDatabaseFile(filePath, isCompressed, cache, QString(), numbersFile);
    });
    co_return co_await work;
}

QCoro::Task<BackupValidationResult> BackupRepository::validate(QString filePath, bool isCompressed,
                                                               QString unpackedPath) {
    auto files = files_;
    const QString cache = cacheFolder_;
    auto work = runInBackground([files, filePath, isCompressed, cache, unpackedPath] {
        return files->validateDatabaseFile(filePath, isCompressed, cache, unpackedPath);
    });
    co_return co_await work;
}

void BackupRepository::pruneOldSafetyCopies(const QString& liveFolder) const {
    QStringList copies;
    const QFileInfoList entries = QDir(liveFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!entry.absoluteFilePath().endsWith(QLatin1String("_pre_restore.db"))) continue;
        // A copy cut short by an earlier version of this program holds nothing to keep.
        QFile file(entry.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly) || !BackupFileService::matchesHeader(file.read(16))) {
            file.close();
            QFile::remove(entry.absoluteFilePath());
            continue;
        }
        copies << entry.absoluteFilePath();
    }
    std::sort(copies.begin(), copies.end(), std::greater<>());
    for (qsizetype i = kSafetyCopiesKept; i < copies.size(); ++i) QFile::remove(copies.at(i));
}

QCoro::Task<std::optional<QString>> BackupRepository::refusalOfIncoming(QString path) {
    // The very open the live file will get (upgrade included), on a connection of its own.
    auto probe = std::make_shared<DatabaseService>();
    std::optional<QString> refusal;
    try {
        co_await probe->openFile(path);
        auto check = probe->run([](SQLite::Database& db) { return SchemaCheck::missingParts(db); });
        const std::vector<std::string> missing = co_await check;
        if (!missing.empty()) refusal = QString::fromLatin1(kSchemaMismatch);
    } catch (const std::exception& error) {
        refusal = isDiskFull(error, QFileInfo(path).absolutePath()) ? describeError(FileSystemError({}, ENOSPC, false))
                                                                    : QString::fromLatin1(kUnreadable);
    }
    co_await probe->close();
    co_return refusal;
}

QCoro::Task<bool> BackupRepository::rollBackTo(QString safetyPath) {
    const QString livePath = database_->databasePath();
    const QString temporary = BackupFileService::temporaryPathFor(livePath, QStringLiteral("rollback"));
    auto files = files_;
    auto restore = runInBackground([files, safetyPath, livePath, temporary] {
        try {
            BackupSteps::reach("rollback.started");
            files->copyFile(safetyPath, temporary);
            BackupSteps::reach("rollback.written");
            removeCompanions(livePath);
            BackupSteps::reach("rollback.companions_removed");
            files->commitFile(temporary, livePath);
            BackupSteps::reach("rollback.replaced");
            return true;
        } catch (const std::exception&) {
            // The live file is then the restored one, whole; the safety copy stays.
            removeQuietly(temporary);
            return false;
        }
    });
    co_return co_await restore;
}

BackupHistoryEntry BackupRepository::safetyCopyEntry(const QString& safetyPath) {
    BackupHistoryEntry entry;
    entry.id = generateId();
    entry.fileName = QFileInfo(safetyPath).fileName();
    entry.filePath = safetyPath;
    entry.sizeBytes = files_->fileSizeBytes(safetyPath);
    entry.type = BackupType::manual;
    entry.appVersion = QStringLiteral("1.0.0");
    entry.dbUserVersion = Schema::kVersion;
    entry.createdAt = QFileInfo(safetyPath).lastModified();
    return entry;
}

QCoro::Task<ApiResult<QString>> BackupRepository::importDatabase(QString sourcePath) {
    const bool compressed = sourcePath.toLower().endsWith(QLatin1String(".gz"));
    const QString livePath = database_->databasePath();
    const QString liveFolder = QFileInfo(livePath).absolutePath();
    const QString safetyPath =
        QDir(liveFolder)
            .filePath(BackupFileService::buildTimestampedBaseName(now_()) + QStringLiteral("_pre_restore.db"));
    const QString safetyTemporary = BackupFileService::temporaryPathFor(safetyPath, QStringLiteral("write"));
    const QString incoming = BackupFileService::temporaryPathFor(livePath, QStringLiteral("restore"));
    auto database = database_;
    auto files = files_;
    bool safetyMade = false;
    bool closed = false;
    bool replaced = false;  // only once the restored file has its final name

    QString failureText;
    bool locked = false;
    try {
        // Beside the live file, which stays open meanwhile; never beside the source. A
        // compressed source is unpacked there once, by its validation.
        const QString unpacked = compressed ? incoming : QString();
        auto checking = validate(sourcePath, compressed, unpacked);
        const BackupValidationResult validation = co_await checking;
        if (!validation.isValid())
            co_return ApiResult<QString>::failure(
                validation.message().value_or(QStringLiteral("This backup file is invalid.")));
        BackupSteps::reach("restore.validated");

        if (!compressed) {
            auto write = runInBackground([files, sourcePath, incoming] { files->copyFile(sourcePath, incoming); });
            co_await write;
        }
        BackupSteps::reach("restore.incoming_written");
        const std::optional<QString> refusal = co_await refusalOfIncoming(incoming);
        if (refusal) {
            removeQuietly(incoming);
            co_return ApiResult<QString>::failure(*refusal);
        }
        BackupSteps::reach("restore.incoming_checked");

        if (files->fileExists(livePath)) {
            co_await snapshotInto(safetyTemporary);
            BackupSteps::reach("restore.safety_written");
            auto commit = runInBackground(
                [files, safetyTemporary, safetyPath] { files->commitFile(safetyTemporary, safetyPath); });
            co_await commit;
            safetyMade = true;
            BackupSteps::reach("restore.safety_committed");
        }

        co_await database->close();
        closed = true;
        BackupSteps::reach("restore.live_closed");
        auto replace = runInBackground(
            [files, incoming, livePath, backup = QFileInfo(sourcePath).fileName(), day = now_().date()] {
                // A stale journal must never roll into the file that replaces the live one.
                removeCompanions(livePath);
                BackupSteps::reach("restore.companions_removed");
                files->commitFile(incoming, livePath);
                TaxJournal::markRestore(livePath, backup, day);
            });
        co_await replace;
        replaced = true;
        BackupSteps::reach("restore.replaced");
        co_await database->reopen();
        BackupSteps::reach("restore.reopened");
        pruneOldSafetyCopies(liveFolder);
        co_return Success<QString>{safetyMade ? safetyPath : QString()};
    } catch (const std::exception& error) {
        failureText = describeError(error);
        locked = isLocked(error);
    }
    removeQuietly(incoming);
    removeQuietly(safetyTemporary);
    bool asBefore = !replaced;
    if (replaced && safetyMade) asBefore = co_await rollBackTo(safetyPath);
    if (closed) {
        try {
            co_await database->reopen();
        } catch (const std::exception& error) {
            DebugLogger::log(QStringLiteral("BackupRepository: the live database did not open again after the "
                                            "failed restore: %1")
                                 .arg(QString::fromUtf8(error.what())));
        }
    }
    DebugLogger::log(QStringLiteral("BackupRepository: restore from %1 failed (%2); the live data %3")
                         .arg(sourcePath, failureText,
                              asBefore ? QStringLiteral("is as before") : QStringLiteral("is the restored file's")));
    // The live file holds what the safety copy holds: a second copy would only pile up.
    if (safetyMade && asBefore) removeQuietly(safetyPath);
    if (locked && asBefore)
        co_return ApiResult<QString>::failure(QString::fromLatin1(kRestoreLocked),
                                              RestoreFailure::lockedNothingChanged);
    co_return ApiResult<QString>::failure(failureText);
}

QCoro::Task<VoidResult> BackupRepository::keepEntries(QList<BackupHistoryEntry> entries) {
    auto files = files_;
    auto check = runInBackground([files, entries] {
        QList<BackupHistoryEntry> present;
        for (const BackupHistoryEntry& entry : entries)
            if (files->fileExists(entry.filePath)) present.append(entry);
        return present;
    });
    const QList<BackupHistoryEntry> present = co_await check;
    auto history = history_;
    for (const BackupHistoryEntry& entry : present) {
        const auto inserted = co_await history->insertEntry(entry);
        if (inserted.isFailure()) co_return inserted.castFailure<std::monostate>();
    }
    co_return successVoid();
}
