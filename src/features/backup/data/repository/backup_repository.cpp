#include "features/backup/data/repository/backup_repository.h"

#include "core/database/database_service.h"
#include "core/utils/background.h"
#include "features/backup/data/datasource/backup_local_datasource.h"

#include <QCoro/QCoroFuture>

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>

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

namespace {

constexpr int kSafetyCopiesKept = 3;

qint64 nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::optional<int> keptCount(BackupRetentionPolicy policy) {
    switch (policy) {
    case BackupRetentionPolicy::keepLast5: return 5;
    case BackupRetentionPolicy::keepLast10: return 10;
    case BackupRetentionPolicy::keepLast30: return 30;
    case BackupRetentionPolicy::keepLast100: return 100;
    case BackupRetentionPolicy::unlimited: break;
    }
    return std::nullopt;
}

// Creates the file first, so that a folder we may not write to fails with the system's
// own error instead of SQLite's "unable to open database file".
void claimFile(const QString& path) {
    errno = 0;
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) {
        const int code = errno ? errno : EIO;
        throw FileSystemError(QStringLiteral("Could not write %1").arg(path), code, code == ENOENT);
    }
    std::fclose(file);
}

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

QString BackupRepository::resolveBackupFolder(const QString& folderSetting) const {
    if (!folderSetting.trimmed().isEmpty()) return folderSetting;
    return QDir(QFileInfo(database_->databasePath()).absolutePath()).filePath(QStringLiteral("backups"));
}

QString BackupRepository::describeError(const std::exception& error) {
    if (const auto* fileError = dynamic_cast<const FileSystemError*>(&error)) {
        if (fileError->pathMissing()) return QStringLiteral("The selected folder or file could not be found.");
        if (fileError->code() == 5 || fileError->code() == EACCES)
            return QStringLiteral("Permission denied. Check folder permissions and try again.");
        if (fileError->code() == ENOSPC || fileError->code() == 112)
            return QStringLiteral("The destination disk is full. Free up space and try again.");
        const QString message = QString::fromUtf8(error.what());
        return message.isEmpty() ? QStringLiteral("A file system error occurred.") : message;
    }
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
        claimFile(probe);
        QFile file(probe);
        if (!file.open(QIODevice::WriteOnly) || file.write("ok") != 2) {
            file.close();
            files->deleteFile(probe);
            throw FileSystemError(QStringLiteral("Could not write %1").arg(probe), EIO, false);
        }
        file.close();
        files->deleteFile(probe);
    });
    try {
        co_await work;
        co_return Success<QString>{folder};
    } catch (const std::exception& error) {
        co_return ApiResult<QString>::failure(describeError(error));
    }
}

double BackupRepository::getLiveDatabaseSizeMb() const {
    return static_cast<double>(files_->fileSizeBytes(database_->databasePath())) / 1048576.0;
}

QCoro::Task<ApiResult<QList<BackupHistoryEntry>>> BackupRepository::getHistory() {
    auto history = history_;
    co_return co_await history->getAllEntries();
}

QCoro::Task<> BackupRepository::snapshotInto(QString targetPath) {
    auto database = database_;
    auto claim = runInBackground([targetPath] { claimFile(targetPath); });
    co_await claim;
    // A page-by-page copy through the live connection: consistent even while writes are
    // queued, since the worker runs one thing at a time.
    auto copy = database->run([targetPath](SQLite::Database& db) {
        SQLite::Database target(QFile::encodeName(targetPath).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        SQLite::Backup backup(target, db);
        // Another process may hold a write lock for a moment; wait for it as a reader would.
        for (int attempt = 0;; ++attempt) {
            const int result = backup.executeStep(-1);
            if (result == SQLITE_DONE) break;
            if (attempt >= 500) throw std::runtime_error("database is locked");
            QThread::msleep(10);
        }
    });
    co_await copy;
}

QCoro::Task<ApiResult<BackupHistoryEntry>> BackupRepository::createBackup(QString folderSetting, bool compressionEnabled,
                                                                          BackupRetentionPolicy retention,
                                                                          BackupType type) {
    using Result = ApiResult<BackupHistoryEntry>;
    const QString folder = resolveBackupFolder(folderSetting);
    const QString livePath = database_->databasePath();
    auto files = files_;
    QString targetPath;
    QString snapshotPath;
    try {
        if (!files->fileExists(livePath)) co_return Result::failure(QStringLiteral("The live database file could not be found."));
        auto ensure = runInBackground([files, folder] { files->ensureDirectory(folder); });
        co_await ensure;

        const QString fileName = BackupFileService::buildTimestampedBaseName(QDateTime::currentDateTime()) +
                                 (compressionEnabled ? QStringLiteral(".db.gz") : QStringLiteral(".db"));
        const QString candidate = QDir(folder).filePath(fileName);
        if (files->fileExists(candidate))
            co_return Result::failure(QStringLiteral("A backup with this name already exists. Please try again."));
        targetPath = candidate;
        snapshotPath = targetPath + QStringLiteral(".snapshot_tmp");

        try {
            co_await snapshotInto(snapshotPath);
            auto write = runInBackground([files, snapshotPath, targetPath, compressionEnabled] {
                if (compressionEnabled) {
                    files->compressFile(snapshotPath, targetPath);
                    files->deleteFile(snapshotPath);
                } else {
                    files->replaceFile(snapshotPath, targetPath);
                }
            });
            co_await write;
        } catch (const std::exception& error) {
            removeQuietly(snapshotPath);
            removeQuietly(targetPath);
            co_return Result::failure(describeError(error));
        }

        const BackupValidationResult validation = co_await validate(targetPath, compressionEnabled);
        if (!validation.isValid()) {
            removeQuietly(targetPath);
            co_return Result::failure(QStringLiteral("Backup failed validation and was discarded: ") +
                                      validation.message().value_or(QString()));
        }

        BackupHistoryEntry entry;
        entry.id = generateId();
        entry.fileName = fileName;
        entry.filePath = targetPath;
        entry.sizeBytes = files->fileSizeBytes(targetPath);
        entry.type = type;
        entry.compressionEnabled = compressionEnabled;
        entry.appVersion = QStringLiteral("1.0.0");
        entry.dbUserVersion = validation.userVersion().value_or(6);
        entry.createdAt = QDateTime::currentDateTime();

        auto history = history_;
        const auto inserted = co_await history->insertEntry(entry);
        if (inserted.isFailure()) co_return inserted.castFailure<BackupHistoryEntry>();
        co_await applyRetention(retention, folder);
        co_return Success<BackupHistoryEntry>{entry};
    } catch (const std::exception& error) {
        removeQuietly(snapshotPath);
        removeQuietly(targetPath);
        co_return Result::failure(describeError(error));
    }
}

bool BackupRepository::isOwnBackupFile(const QString& filePath, const QString& folder) const {
    static const QRegularExpression name(QStringLiteral("\\Ainventory_backup_\\d{8}_\\d{6}\\.db(\\.gz)?\\z"));
    const QFileInfo file(filePath);
    if (!name.match(file.fileName()).hasMatch()) return false;
    const QString canonicalFile = file.canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFile.isEmpty() || canonicalFolder.isEmpty()) return false;
    return QFileInfo(canonicalFile).absolutePath() == canonicalFolder;
}

QCoro::Task<> BackupRepository::applyRetention(BackupRetentionPolicy retention, QString folder) {
    const auto count = keptCount(retention);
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
            } catch (const std::exception&) {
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

QString BackupRepository::timestampStampForExport(const QDateTime& time) { return BackupFileService::timestampStamp(time); }

QCoro::Task<ApiResult<QString>> BackupRepository::exportDatabase(QString destinationPath) {
    QString temporary;
    try {
        const QString livePath = database_->databasePath();
        if (!files_->fileExists(livePath))
            co_return ApiResult<QString>::failure(QStringLiteral("The live database file could not be found."));
        temporary = destinationPath + QStringLiteral(".export_tmp");
        co_await snapshotInto(temporary);
        auto files = files_;
        auto move = runInBackground([files, temporary, destinationPath] { files->replaceFile(temporary, destinationPath); });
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
    auto work = runInBackground(
        [files, filePath, isCompressed, cache] { return files->validateDatabaseFile(filePath, isCompressed, cache); });
    co_return co_await work;
}

void BackupRepository::pruneOldSafetyCopies(const QString& liveFolder) const {
    QStringList copies;
    const QFileInfoList entries = QDir(liveFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries)
        if (entry.absoluteFilePath().endsWith(QLatin1String("_pre_restore.db"))) copies << entry.absoluteFilePath();
    std::sort(copies.begin(), copies.end(), std::greater<>());
    for (qsizetype i = kSafetyCopiesKept; i < copies.size(); ++i) QFile::remove(copies.at(i));
}

QCoro::Task<VoidResult> BackupRepository::importDatabase(QString sourcePath) {
    const bool compressed = sourcePath.toLower().endsWith(QLatin1String(".gz"));
    const QString livePath = database_->databasePath();
    const QString liveFolder = QFileInfo(livePath).absolutePath();
    const QString safetyPath = QDir(liveFolder).filePath(
        BackupFileService::buildTimestampedBaseName(QDateTime::currentDateTime()) + QStringLiteral("_pre_restore.db"));
    auto database = database_;
    auto files = files_;
    bool safetyMade = false;
    bool replaced = false;

    auto rollback = [&] {
        if (!safetyMade || !replaced || !files->fileExists(safetyPath)) return;
        try {
            removeCompanions(livePath);
            files->copyFile(safetyPath, livePath);
        } catch (const std::exception&) {
        }
    };

    QString failureText;
    try {
        const BackupValidationResult validation = co_await validate(sourcePath, compressed);
        if (!validation.isValid())
            co_return VoidResult::failure(validation.message().value_or(QStringLiteral("This backup file is invalid.")));

        if (files->fileExists(livePath)) {
            co_await snapshotInto(safetyPath);
            safetyMade = true;
        }
        co_await database->close();
        replaced = true;
        const QString incoming = livePath + QStringLiteral(".restore_tmp");
        auto replace = runInBackground([files, sourcePath, incoming, livePath, compressed] {
            try {
                if (compressed) {
                    files->decompressFile(sourcePath, incoming);
                } else {
                    files->copyFile(sourcePath, incoming);
                }
                removeCompanions(livePath);
                files->replaceFile(incoming, livePath);
            } catch (...) {
                QFile::remove(incoming);
                throw;
            }
        });
        std::optional<QString> replaceError;
        try {
            co_await replace;
        } catch (const std::exception& error) {
            replaceError = describeError(error);
        }
        if (replaceError) {
            rollback();
            co_await database->reopen();  // a failure here is caught below: rollback, reopen again
            co_return VoidResult::failure(*replaceError);
        }
        co_await database->reopen();
        pruneOldSafetyCopies(liveFolder);
        co_return successVoid();
    } catch (const std::exception& error) {
        failureText = describeError(error);
    }
    rollback();
    try {
        co_await database->reopen();
    } catch (const std::exception&) {
    }
    co_return VoidResult::failure(failureText);
}
