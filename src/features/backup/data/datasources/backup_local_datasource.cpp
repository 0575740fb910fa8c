#include "features/backup/data/datasources/backup_local_datasource.h"

#include "core/database/database_service.h"
#include "core/utils/sql_row.h"

#include <QCoro/QCoroFuture>

#include <SQLiteCpp/Statement.h>

BackupLocalDatasource::BackupLocalDatasource(std::shared_ptr<DatabaseService> database)
    : database_(std::move(database)) {}

QCoro::Task<ApiResult<QList<BackupHistoryEntry>>> BackupLocalDatasource::getAllEntries() {
    using Result = ApiResult<QList<BackupHistoryEntry>>;
    auto database = database_;
    auto work = database->run([](SQLite::Database& db) -> Result {
        try {
            SQLite::Statement query(db, "SELECT * FROM backup_history ORDER BY created_at DESC");
            QList<BackupHistoryEntry> entries;
            while (query.executeStep()) entries.append(BackupHistoryEntry::fromMap(SqlRow::toMap(query)));
            return Success<QList<BackupHistoryEntry>>{std::move(entries)};
        } catch (const std::exception&) {
            return Result::failure(QStringLiteral("Could not load backup history"));
        }
    });
    co_return co_await work;
}

namespace {

// "INSERT ... (columns) <tail>" with the entry's values bound first, in the map's order.
SQLite::Statement prepareInsert(SQLite::Database& db, const QVariantMap& map, const QString& verb,
                                const QString& valuesClause) {
    QStringList columns, marks;
    for (auto it = map.begin(); it != map.end(); ++it) {
        columns << it.key();
        marks << QStringLiteral("?");
    }
    SQLite::Statement insert(
        db, QStringLiteral("%1 INTO backup_history (%2) %3")
                .arg(verb, columns.join(QLatin1Char(',')), valuesClause.arg(marks.join(QLatin1Char(','))))
                .toStdString());
    int index = 1;
    for (auto it = map.begin(); it != map.end(); ++it) SqlRow::bind(insert, index++, it.value());
    return insert;
}

}  // namespace

QCoro::Task<ApiResult<qint64>> BackupLocalDatasource::insertEntry(BackupHistoryEntry entry) {
    auto database = database_;
    const QVariantMap map = entry.toMap();
    auto work = database->run([map](SQLite::Database& db) -> ApiResult<qint64> {
        try {
            SQLite::Statement insert =
                prepareInsert(db, map, QStringLiteral("INSERT OR REPLACE"), QStringLiteral("VALUES (%1)"));
            insert.exec();
            return Success<qint64>{db.getLastInsertRowid()};
        } catch (const std::exception& e) {
            return ApiResult<qint64>::failure(QString::fromUtf8(e.what()));
        }
    });
    co_return co_await work;
}

QCoro::Task<ApiResult<bool>> BackupLocalDatasource::insertUnlistedEntry(BackupHistoryEntry entry) {
    auto database = database_;
    const QVariantMap map = entry.toMap();
    const std::string path = entry.filePath.toStdString();
    auto work = database->run([map, path](SQLite::Database& db) -> ApiResult<bool> {
        try {
            SQLite::Statement insert = prepareInsert(
                db, map, QStringLiteral("INSERT"),
                QStringLiteral("SELECT %1 WHERE NOT EXISTS (SELECT 1 FROM backup_history WHERE file_path = ?)"));
            insert.bind(static_cast<int>(map.size()) + 1, path);
            return Success<bool>{insert.exec() == 1};
        } catch (const std::exception& e) {
            return ApiResult<bool>::failure(QString::fromUtf8(e.what()));
        }
    });
    co_return co_await work;
}

QCoro::Task<ApiResult<int>> BackupLocalDatasource::deleteEntry(QString id) {
    auto database = database_;
    auto work = database->run([id](SQLite::Database& db) -> ApiResult<int> {
        try {
            SQLite::Statement remove(db, "DELETE FROM backup_history WHERE id = ?");
            remove.bind(1, id.toStdString());
            return Success<int>{remove.exec()};
        } catch (const std::exception& e) {
            return ApiResult<int>::failure(QString::fromUtf8(e.what()));
        }
    });
    co_return co_await work;
}

QCoro::Task<ApiResult<int>> BackupLocalDatasource::deleteEntries(QStringList ids) {
    if (ids.isEmpty()) co_return Success<int>{0};
    auto database = database_;
    auto work = database->run([ids](SQLite::Database& db) -> ApiResult<int> {
        try {
            QStringList marks;
            for (qsizetype i = 0; i < ids.size(); ++i) marks << QStringLiteral("?");
            SQLite::Statement remove(db, QStringLiteral("DELETE FROM backup_history WHERE id IN (%1)")
                                             .arg(marks.join(QLatin1Char(',')))
                                             .toStdString());
            for (qsizetype i = 0; i < ids.size(); ++i) remove.bind(static_cast<int>(i + 1), ids.at(i).toStdString());
            return Success<int>{remove.exec()};
        } catch (const std::exception& e) {
            return ApiResult<int>::failure(QString::fromUtf8(e.what()));
        }
    });
    co_return co_await work;
}
