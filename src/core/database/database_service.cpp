#include "core/database/database_service.h"

#include "core/database/eta_journal.h"
#include "core/database/kept_totals.h"
#include "core/database/schema.h"
#include "core/database/schema_upgrade.h"
#include "core/database/search_fold_function.h"
#include "core/database/tax_journal.h"
#include "core/logger/debug_logger.h"
#include "core/storage/app_paths_service.h"

#include <QCoro/QCoroFuture>
#include <QDir>

#include <SQLiteCpp/Statement.h>

DatabaseVersionError::DatabaseVersionError(const QString& path, int fileVersion, int buildVersion)
    : std::runtime_error("The database " + path.toStdString() + " has schema version " + std::to_string(fileVersion) +
                         "; this build knows schema versions up to " + std::to_string(buildVersion) +
                         ". The file was left unchanged."),
      path_(path),
      fileVersion_(fileVersion),
      buildVersion_(buildVersion) {}

DatabaseService::DatabaseService(int busyTimeoutMs)
    : worker_(std::make_unique<QThreadPool>()), busyTimeoutMs_(busyTimeoutMs) {
    worker_->setMaxThreadCount(1);
    worker_->setExpiryTimeout(-1);
}

DatabaseService::~DatabaseService() {
    // Queued work finishes first; the idle connection may then be closed from here.
    worker_->waitForDone();
    clearStatements();
    db_.reset();
}

namespace {
// The service whose run() the calling thread is inside, if any.
thread_local const DatabaseService* tRunning = nullptr;
}  // namespace

DatabaseService::Running::Running(const DatabaseService& service) : outer_(tRunning) { tRunning = &service; }

DatabaseService::Running::~Running() { tRunning = outer_; }

std::shared_ptr<SQLite::Statement> DatabaseService::cachedStatement(const std::string& sql) {
    if (tRunning != this) throw std::logic_error("DatabaseService: a cached statement asked for outside its run().");
    SQLite::Database& db = connection();
    auto it = statements_.find(sql);
    // Held by a reader still (the cache's is the other reference): stepping it here would
    // move that reader's rows on.
    if (it != statements_.end() && it->second.statement.use_count() > 1)
        return std::make_shared<SQLite::Statement>(db, sql);
    if (it == statements_.end()) {
        // A search's texts vary with its filters: the least recently used goes, so a long
        // session's set stays small while the statements each page repeats stay prepared.
        if (statements_.size() >= kStatementCacheSize) {
            statements_.erase(recentUse_.back());
            recentUse_.pop_back();
        }
        recentUse_.push_front(sql);
        it = statements_.emplace(sql, CachedStatement{std::make_shared<SQLite::Statement>(db, sql), recentUse_.begin()})
                 .first;
    } else {
        recentUse_.splice(recentUse_.begin(), recentUse_, it->second.use);
    }
    std::shared_ptr<SQLite::Statement> statement = it->second.statement;
    statement->tryReset();  // a failed last use reports its error here, which is no longer news
    statement->clearBindings();
    return statement;
}

const DatabaseService& DatabaseService::runningWith(SQLite::Database& db) {
    if (tRunning == nullptr || tRunning->db_.get() != &db)
        throw std::logic_error("DatabaseService: the kept totals set aside or kept outside run().");
    return *tRunning;
}

void DatabaseService::setKeptTotalsAside(SQLite::Database& db) {
    const DatabaseService& service = runningWith(db);
    KeptTotals::setAside(db);
    service.keptTotalsUsable_ = false;
}

bool DatabaseService::keepTotalsAgain(SQLite::Database& db) {
    const DatabaseService& service = runningWith(db);
    const bool usable = KeptTotals::ensure(db);
    service.keptTotalsUsable_ = usable;
    return usable;
}

void DatabaseService::clearStatements() {
    statements_.clear();
    recentUse_.clear();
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
    const QString file = QDir(paths.databaseDir()).filePath(QStringLiteral("inventory.db"));
    co_await openFile(file);
}

QCoro::Task<> DatabaseService::openFile(QString path) {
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
        keptTotalsUsable_ = false;
        try {
            clearStatements();
            db_.reset();
        } catch (...) {
            // closing never fails
        }
    });
    co_await closed;
}

void DatabaseService::openOnWorker(const QString& path) {
    auto db = std::make_unique<SQLite::Database>(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Another program (a backup tool, a second copy) may hold the file for a moment.
    db->setBusyTimeout(busyTimeoutMs_);
    SearchFoldFunction::install(*db);
    // Foreign keys stay off while tables are created or altered.
    db->exec("PRAGMA foreign_keys = OFF");
    const int version = db->execAndGet("PRAGMA user_version").getInt();
    // Re-stamping a newer file would let this build damage data it does not understand.
    if (version < 0 || version > Schema::kVersion) throw DatabaseVersionError(path, version, Schema::kVersion);
    if (version != Schema::kVersion) {
        db->exec("BEGIN EXCLUSIVE");
        try {
            if (version == 0) {
                for (const char* statement : Schema::createStatements()) db->exec(statement);
            } else {
                SchemaUpgrade::upgrade(*db, version, Schema::kVersion);
            }
            db->exec("PRAGMA user_version = " + std::to_string(Schema::kVersion));
            db->exec("COMMIT");
        } catch (...) {
            try {
                db->exec("ROLLBACK");
            } catch (...) {
                // The upgrade's own failure is the one to report; closing the connection
                // drops whatever a failed rollback left.
            }
            throw;  // the connection closes with `db`
        }
    }
    db->exec("PRAGMA foreign_keys = ON");
    // Per connection, nothing stored in the file: large ORDER BYs would otherwise spill
    // their sorter to temporary files and re-read pages from a 2 MB cache.
    db->exec("PRAGMA temp_store = MEMORY");
    db->exec("PRAGMA cache_size = -" + std::to_string(kCacheKiB));
    try {
        TaxJournal::ensure(*db);
    } catch (const std::exception&) {
        // a file another program holds: the first document issued creates it
    }
    try {
        for (const char* statement : Schema::refundReasons()) db->exec(statement);
        EtaJournal::ensure(*db);
        if (db->tableExists("sales") && SchemaUpgrade::columnExists(*db, "sales", "till_id"))
            for (const char* statement : Schema::saleTillIndexes()) db->exec(statement);
    } catch (const std::exception&) {
        // likewise: the first refund with a reason, or e-receipt, creates them; without the
        // index a till's sales are read the slower way
    }
    const bool usable = KeptTotals::ensure(*db);
    SchemaUpgrade::logDiagnostics(*db);
    clearStatements();
    db_ = std::move(db);
    keptTotalsUsable_ = usable;
    closed_ = false;
    ++serial_;
}
