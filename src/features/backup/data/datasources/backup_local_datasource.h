#pragma once

#include "core/utils/api_result.h"
#include "features/backup/data/models/backup_history_entry.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

#include <memory>

class DatabaseService;

// The backup_history rows, always on the service's current connection.
class BackupLocalDatasource {
public:
    explicit BackupLocalDatasource(std::shared_ptr<DatabaseService> database);

    // Newest first. Any problem: "Could not load backup history".
    QCoro::Task<ApiResult<QList<BackupHistoryEntry>>> getAllEntries();
    // Replaces a row with the same id; answers the row id.
    QCoro::Task<ApiResult<qint64>> insertEntry(BackupHistoryEntry entry);
    // Inserts the row only while no row names the same file path, in one statement, so
    // that a backup recorded meanwhile is never listed twice; answers whether it did.
    QCoro::Task<ApiResult<bool>> insertUnlistedEntry(BackupHistoryEntry entry);
    QCoro::Task<ApiResult<int>> deleteEntry(QString id);
    // One statement; an empty list runs none.
    QCoro::Task<ApiResult<int>> deleteEntries(QStringList ids);

private:
    std::shared_ptr<DatabaseService> database_;
};
