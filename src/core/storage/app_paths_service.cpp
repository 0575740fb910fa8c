#include "core/storage/app_paths_service.h"

#include "core/utils/background.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

const QString kDatabaseFile = QStringLiteral("inventory.db");

// True when the file was copied by this call.
bool copyIfMissing(const QString& source, const QString& target) {
    if (!QFileInfo::exists(source)) return false;
    if (QFileInfo::exists(target)) return false;
    return QFile::copy(source, target);  // a failed copy is ignored by design
}

QFileInfoList listFiles(const QString& folder) {
    QDir dir(folder);
    if (!dir.isReadable()) throw std::runtime_error("Cannot list legacy folder " + folder.toStdString());
    return dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
}

}  // namespace

QString AppPathsService::baseFolder() {
    const QString local = qEnvironmentVariable("LOCALAPPDATA");
    if (!local.isEmpty()) return local;
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath();
#else
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
    return data;
#endif
}

QString AppPathsService::executableFolder() { return QCoreApplication::applicationDirPath(); }

QString AppPathsService::assetsFolder() { return assetsFolderOf(QCoreApplication::applicationDirPath()); }

QString AppPathsService::assetsFolderOf(const QString& executableFolder) {
    const QDir exe(executableFolder);
    const QString beside = QDir::cleanPath(exe.filePath(QStringLiteral("assets")));
    if (QFileInfo(beside).isDir()) return beside;
    const QString installed = QDir::cleanPath(exe.filePath(QStringLiteral("../share/ambrel")));
    if (QFileInfo(installed).isDir()) return installed;
    return beside;
}

void AppPathsService::init() {
    const QDir base(baseFolder());
    root_ = QDir::cleanPath(base.filePath(QStringLiteral("Ambrel")));
    const QDir root(root_);
    databaseDir_ = root.filePath(QStringLiteral("Database"));
    backupsDir_ = root.filePath(QStringLiteral("Backups"));
    logsDir_ = root.filePath(QStringLiteral("Logs"));
    cacheDir_ = root.filePath(QStringLiteral("Cache"));
    profilesDir_ = root.filePath(QStringLiteral("Profiles"));
    imagesDir_ = root.filePath(QStringLiteral("Images"));
    // Backups go to "backups" beside the database unless the settings name a folder: the
    // Backups folder is only looked in, for what earlier installations kept there.
    for (const QString& dir : {databaseDir_, logsDir_, cacheDir_, profilesDir_, imagesDir_}) {
        if (!QDir().mkpath(dir)) throw std::runtime_error("Cannot create folder " + dir.toStdString());
    }
    // The shop's sales and backups are nobody else's business on a shared computer.
    for (const QString& dir : {root_, databaseDir_, logsDir_, cacheDir_, profilesDir_, imagesDir_})
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString AppPathsService::require(const QString& value, const char* name) const {
    if (value.isEmpty()) throw std::logic_error(std::string("AppPathsService.") + name + " read before init().");
    return value;
}

QString AppPathsService::root() const { return require(root_, "root"); }
QString AppPathsService::databaseDir() const { return require(databaseDir_, "databaseDir"); }
QString AppPathsService::backupsDir() const { return require(backupsDir_, "backupsDir"); }
QString AppPathsService::logsDir() const { return require(logsDir_, "logsDir"); }
QString AppPathsService::cacheDir() const { return require(cacheDir_, "cacheDir"); }
QString AppPathsService::imagesDir() const { return require(imagesDir_, "imagesDir"); }
QString AppPathsService::profilesDir() const { return require(profilesDir_, "profilesDir"); }

QFuture<void> AppPathsService::migrateLegacyDataIfPresent() const {
    const QString legacyBase = legacyBase_.isEmpty() ? executableFolder() : legacyBase_;
    return runInBackground([legacyBase, db = databaseDir(), cache = cacheDir(), profiles = profilesDir(),
                            images = imagesDir()] { migrate(legacyBase, db, cache, profiles, images); });
}

void AppPathsService::migrate(const QString& legacyBase, const QString& databaseDir, const QString& cacheDir,
                              const QString& profilesDir, const QString& imagesDir) {
    const QDir exe(legacyBase);
    const QString legacyData = exe.filePath(QStringLiteral("data"));
    const QString legacyProfiles = exe.filePath(QStringLiteral("personal"));
    const QString legacyImages = QDir(legacyData).filePath(QStringLiteral("images"));

    if (QFileInfo(legacyData).isDir()) {
        const QDir from(legacyData);
        const QDir to(databaseDir);
        const bool copiedDatabase = copyIfMissing(from.filePath(kDatabaseFile), to.filePath(kDatabaseFile));
        // A journal belongs to the database it was written with: only copy companions
        // together with their own database file.
        if (copiedDatabase) {
            for (const char* suffix : {"-wal", "-shm", "-journal"}) {
                const QString name = kDatabaseFile + QLatin1String(suffix);
                copyIfMissing(from.filePath(name), to.filePath(name));
            }
        }
        for (const QFileInfo& entry : listFiles(legacyData)) {
            if (entry.fileName().startsWith(kDatabaseFile)) continue;
            copyIfMissing(entry.absoluteFilePath(), QDir(cacheDir).filePath(entry.fileName()));
        }
    }
    if (QFileInfo(legacyProfiles).isDir()) {
        for (const QFileInfo& entry : listFiles(legacyProfiles))
            copyIfMissing(entry.absoluteFilePath(), QDir(profilesDir).filePath(entry.fileName()));
    }
    if (QFileInfo(legacyImages).isDir()) {
        for (const QFileInfo& entry : listFiles(legacyImages))
            copyIfMissing(entry.absoluteFilePath(), QDir(imagesDir).filePath(entry.fileName()));
    }
}
