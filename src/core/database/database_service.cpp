#include "core/database/database_service.h"

#include "core/database/schema.h"
#include "core/database/schema_upgrade.h"
#include "core/logger/debug_logger.h"
#include "core/storage/app_paths_service.h"

#include <QCoro/QCoroFuture>
#include <QDir>

#include <SQLiteCpp/Statement.h>

DatabaseService::DatabaseService() : worker_(std::make_unique<QThreadPool>()) {
    worker_->setMaxThreadCount(1);
    worker_->setExpiryTimeout(-1);
}

DatabaseService::~DatabaseService() {
    // Let queued work finish, then drop the connection on the thread that used it.
    runOn(worker_.get(), [this] { db_.reset(); }).waitForFinished();
    worker_->waitForDone();
}

SQLite::Database& DatabaseService::connection() {
    if (!db_) {
        if (closed_) throw std::runtime_error("DatabaseService: the database is closed.");
        throw std::logic_error("DatabaseService.db read before init().");
    }
    return *db_;
}

QString DatabaseService::databasePath() const {
    if (path_.isEmpty()) throw std::logic_error("DatabaseService.databasePath read before init().");
    return path_;
}

QCoro::Task<> DatabaseService::init(AppPathsService& paths) {
    paths.init();
    co_await paths.migrateLegacyDataIfPresent();
    co_await openFile(QDir(paths.databaseDir()).filePath(QStringLiteral("inventory.db")));
}

// GCC 12 destroys a capturing lambda written inside a co_await expression twice, so the
// work is queued in its own statement and only the future is awaited.

QCoro::Task<> DatabaseService::openFile(const QString& path) {
    path_ = path;
    auto opened = runOn(worker_.get(), [this, path] { openOnWorker(path); });
    co_await opened;
}

QCoro::Task<> DatabaseService::reopen() {
    const QString path = databasePath();
    auto opened = runOn(worker_.get(), [this, path] { openOnWorker(path); });
    co_await opened;
}

QCoro::Task<> DatabaseService::close() {
    auto closed = runOn(worker_.get(), [this] {
        if (!db_) return;
        closed_ = true;
        try {
            db_.reset();
        } catch (...) {
            // closing never fails
        }
    });
    co_await closed;
}

void DatabaseService::openOnWorker(const QString& path) {
    auto db = std::make_unique<SQLite::Database>(path.toStdString(),
                                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Foreign keys stay off while tables are created or altered.
    db->exec("PRAGMA foreign_keys = OFF");
    const int version = db->execAndGet("PRAGMA user_version").getInt();
    if (version != Schema::kVersion) {
        db->exec("BEGIN EXCLUSIVE");
        try {
            if (version == 0) {
                for (const char* statement : Schema::createStatements()) db->exec(statement);
            } else if (version >= 1 && version <= 5) {
                SchemaUpgrade::upgrade(*db, version, Schema::kVersion);
            }
            db->exec("PRAGMA user_version = " + std::to_string(Schema::kVersion));
            db->exec("COMMIT");
        } catch (...) {
            try {
                db->exec("ROLLBACK");
            } catch (...) {
            }
            throw;  // the connection closes with `db`
        }
    }
    db->exec("PRAGMA foreign_keys = ON");
    SchemaUpgrade::logDiagnostics(*db);
    db_ = std::move(db);
    closed_ = false;
}
