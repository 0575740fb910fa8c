#pragma once

#include "features/backup/data/services/backup_file_service.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

// What start-up finds where the live database should be, before it opens it.
struct LiveDatabaseFinding {
    enum class State { healthy, missing, empty, unreadable };
    State state = State::healthy;
    // The copy to offer: the newest usable safety copy for a damaged file, else the newest
    // usable backup (and the other way round for a missing or empty one). Empty: none.
    QString offeredCopy;
    bool offeredIsSafetyCopy = false;
    QDateTime offeredTime;  // from the copy's name
};

// The live database file before start-up opens it: a run that was stopped leaves no
// temporary files behind, and a missing, empty or damaged live file is never silently
// replaced by a new empty shop while a copy of the shop exists. Every operation is
// synchronous and touches the disk: callers run it off the user-interface thread.
class LiveDatabaseGuard {
public:
    // backupFolders: where backups may lie (the default folder, the configured one).
    LiveDatabaseGuard(QString livePath, QStringList backupFolders, QString cacheFolder,
                      std::shared_ptr<BackupFileService> files = std::make_shared<BackupFileService>());

    // Deletes the temporary files of this program in the live folder, the backup folders
    // and the cache; other files stay.
    void removeStaleTemporaries() const;
    // Missing, empty, or not readable as a database (a header that does not match, a
    // file shorter than its header says, a schema that does not read), and what to offer.
    LiveDatabaseFinding inspect() const;
    // Puts the copy (".gz": compressed) in place of the live file: written beside it,
    // flushed and renamed. A damaged live file is kept beside it as
    // "inventory_damaged_<time stamp>.db" with its journal. Throws FileSystemError.
    void restore(const QString& copyPath) const;
    // The live file owner-only; a missing one is created empty and owner-only, so that the
    // database opened in it keeps that mode.
    void protectLiveFile() const;

private:
    QStringList candidates(bool safetyCopies) const;

    QString livePath_;
    QStringList backupFolders_;
    QString cacheFolder_;
    std::shared_ptr<BackupFileService> files_;
};
