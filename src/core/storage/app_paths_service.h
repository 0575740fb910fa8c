#pragma once

#include <QFuture>
#include <QString>

// The per-user data root "Ambrel" and its folders, and the one-time copy of data
// that older installations kept beside the executable.
class AppPathsService {
public:
    // Computes the paths and creates the five folders in use (Database, Logs, Cache,
    // Profiles, Images), all owner-only like the data root; Backups is only a path, where
    // earlier installations kept backups. Throws std::runtime_error when a folder cannot be
    // created.
    void init();

    // Copies missing legacy files in the background; never overwrites, never deletes.
    // The future carries a listing error, which stops the copy.
    QFuture<void> migrateLegacyDataIfPresent() const;

    // Each throws std::logic_error("AppPathsService.<name> read before init().") before init.
    QString databaseDir() const;
    QString backupsDir() const;
    QString logsDir() const;
    QString cacheDir() const;
    QString imagesDir() const;
    QString profilesDir() const;
    QString root() const;

    // LOCALAPPDATA when set and not empty; otherwise the executable's folder on Windows
    // and the XDG data folder elsewhere.
    static QString baseFolder();
    // Where legacy data is looked for; the executable's folder unless a test points elsewhere.
    static QString executableFolder();
    // The read-only assets (translations, icons, images): "assets" beside the executable in a
    // build tree, "../share/ambrel" in an installed tree, whichever exists; the first when
    // neither does.
    static QString assetsFolder();
    static QString assetsFolderOf(const QString& executableFolder);

    void setExecutableFolderForTesting(const QString& folder) { legacyBase_ = folder; }

private:
    QString require(const QString& value, const char* name) const;
    static void migrate(const QString& legacyBase, const QString& databaseDir, const QString& cacheDir,
                        const QString& profilesDir, const QString& imagesDir);

    QString root_, databaseDir_, backupsDir_, logsDir_, cacheDir_, profilesDir_, imagesDir_;
    QString legacyBase_;
};
