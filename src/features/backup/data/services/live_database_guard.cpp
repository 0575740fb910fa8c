#include "features/backup/data/services/live_database_guard.h"

#include <SQLiteCpp/Database.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

using State = LiveDatabaseFinding::State;

constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

quint32 bigEndian32(const QByteArray& bytes, int at) {
    return (quint32(quint8(bytes[at])) << 24) | (quint32(quint8(bytes[at + 1])) << 16) |
           (quint32(quint8(bytes[at + 2])) << 8) | quint32(quint8(bytes[at + 3]));
}

State stateOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return State::missing;
    if (info.size() == 0) return State::empty;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return State::unreadable;
    const QByteArray header = file.read(100);
    file.close();
    if (header.size() < 100 || !BackupFileService::matchesHeader(header)) return State::unreadable;
    // A file cut short: its header counts more pages than it holds. The count is valid
    // when the header's "version valid for" equals its change counter.
    const quint32 rawPageSize = (quint32(quint8(header[16])) << 8) | quint32(quint8(header[17]));
    const qint64 pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    const quint32 pageCount = bigEndian32(header, 28);
    if (bigEndian32(header, 92) == bigEndian32(header, 24) && pageCount > 0 &&
        qint64(pageCount) * pageSize > info.size())
        return State::unreadable;
    try {
        // Read-write, as the application opens it: a journal left by a stopped run is
        // rolled back here as it would be there.
        SQLite::Database database(QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE);
        database.execAndGet("SELECT COUNT(*) FROM sqlite_master");
    } catch (const std::exception&) {
        return State::unreadable;
    }
    return State::healthy;
}

QDateTime timeOfStamp(const QString& stamp) { return QDateTime::fromString(stamp, QStringLiteral("yyyyMMdd_HHmmss")); }

}  // namespace

LiveDatabaseGuard::LiveDatabaseGuard(QString livePath, QStringList backupFolders, QString cacheFolder,
                                     std::shared_ptr<BackupFileService> files)
    : livePath_(std::move(livePath)),
      backupFolders_(std::move(backupFolders)),
      cacheFolder_(std::move(cacheFolder)),
      files_(std::move(files)) {}

void LiveDatabaseGuard::removeStaleTemporaries() const {
    QStringList folders{QFileInfo(livePath_).absolutePath(), cacheFolder_};
    folders << backupFolders_;
    for (const QString& folder : folders) {
        if (folder.trimmed().isEmpty()) continue;
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& entry : entries)
            if (BackupFileService::isTemporaryName(entry.fileName())) QFile::remove(entry.absoluteFilePath());
    }
}

QStringList LiveDatabaseGuard::candidates(bool safetyCopies) const {
    static const QRegularExpression safetyName(
        QStringLiteral("\\Ainventory_backup_(\\d{8}_\\d{6})_pre_restore\\.db\\z"));
    static const QRegularExpression backupName(QStringLiteral("\\Ainventory_backup_(\\d{8}_\\d{6})\\.db(\\.gz)?\\z"));
    const QRegularExpression& name = safetyCopies ? safetyName : backupName;
    const QStringList folders = safetyCopies ? QStringList{QFileInfo(livePath_).absolutePath()} : backupFolders_;
    QStringList seenFolders;
    QList<std::pair<QString, QString>> found;  // time stamp, path
    for (const QString& folder : folders) {
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        if (folder.trimmed().isEmpty() || canonical.isEmpty() || seenFolders.contains(canonical)) continue;
        seenFolders << canonical;
        for (const QFileInfo& entry : QDir(canonical).entryInfoList(QDir::Files)) {
            const auto match = name.match(entry.fileName());
            if (match.hasMatch()) found.append({match.captured(1), entry.absoluteFilePath()});
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
    QStringList paths;
    for (const auto& [stamp, path] : found) paths << path;
    return paths;
}

LiveDatabaseFinding LiveDatabaseGuard::inspect() const {
    LiveDatabaseFinding finding;
    finding.state = stateOf(livePath_);
    if (finding.state == State::healthy) return finding;
    // A damaged file is most likely a restore that was stopped: its safety copy holds the
    // shop as it was. A missing or empty one: the newest backup.
    const bool safetyFirst = finding.state == State::unreadable;
    for (const bool safety : {safetyFirst, !safetyFirst}) {
        for (const QString& path : candidates(safety)) {
            if (!files_->validateDatabaseFile(path, path.endsWith(QLatin1String(".gz")), cacheFolder_).isValid())
                continue;
            static const QRegularExpression stamp(QStringLiteral("(\\d{8}_\\d{6})"));
            finding.offeredCopy = path;
            finding.offeredIsSafetyCopy = safety;
            finding.offeredTime = timeOfStamp(stamp.match(QFileInfo(path).fileName()).captured(1));
            return finding;
        }
    }
    return finding;
}

void LiveDatabaseGuard::restore(const QString& copyPath) const {
    const QString temporary = BackupFileService::temporaryPathFor(livePath_, QStringLiteral("recover"));
    try {
        if (copyPath.endsWith(QLatin1String(".gz"))) {
            files_->decompressFile(copyPath, temporary);
        } else {
            files_->copyFile(copyPath, temporary);
        }
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    // What is there is kept, never deleted: someone may still get data out of it. Its
    // journal goes with it, so that it never rolls into the restored file.
    bool keep = QFileInfo(livePath_).size() > 0;
    for (const char* suffix : kCompanions) keep = keep || QFileInfo::exists(livePath_ + QLatin1String(suffix));
    if (keep) {
        const QString kept = QDir(QFileInfo(livePath_).absolutePath())
                                 .filePath(QStringLiteral("inventory_damaged_%1.db")
                                               .arg(BackupFileService::timestampStamp(QDateTime::currentDateTime())));
        if (QFileInfo::exists(livePath_)) files_->replaceFile(livePath_, kept);
        for (const char* suffix : kCompanions)
            if (QFileInfo::exists(livePath_ + QLatin1String(suffix)))
                files_->replaceFile(livePath_ + QLatin1String(suffix), kept + QLatin1String(suffix));
    }
    files_->commitFile(temporary, livePath_);
}

void LiveDatabaseGuard::protectLiveFile() const {
    if (QFileInfo::exists(livePath_)) {
        QFile::setPermissions(livePath_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else {
        files_->createPrivateFile(livePath_);
    }
}
