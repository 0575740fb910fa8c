#pragma once

#include "core/utils/background.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>

class AppPathsService;
class BoundStatement;

// A file whose schema version this build does not know: written by a newer build, or
// damaged (a negative version). It is refused before anything is written to it.
class DatabaseVersionError : public std::runtime_error {
public:
    DatabaseVersionError(const QString& path, int fileVersion, int buildVersion);
    QString path() const { return path_; }
    int fileVersion() const { return fileVersion_; }
    int buildVersion() const { return buildVersion_; }

private:
    QString path_;
    int fileVersion_;
    int buildVersion_;
};

// Owns the one SQLite connection and the one worker thread it is used on.
// Data sources never keep the connection: every call goes through run(), so a restore's
// reopen() reaches all of them at once. Inside run(), BoundStatement (bound_statement.h)
// takes a statement from the connection's statement cache.
class DatabaseService {
public:
    // How long a statement waits for another program's lock on the file before it fails.
    static constexpr int kBusyTimeoutMs = 5000;

    explicit DatabaseService(int busyTimeoutMs = kBusyTimeoutMs);
    ~DatabaseService();
    DatabaseService(const DatabaseService&) = delete;
    DatabaseService& operator=(const DatabaseService&) = delete;

    // Prepares the data folders, copies legacy data, then opens (creating or upgrading)
    // "inventory.db" in the Database folder. Rethrows every failure.
    QCoro::Task<> init(AppPathsService& paths);

    // Opens the given file with the same hooks as init (tests, tools, benchmarks).
    // A file of an unknown schema version throws DatabaseVersionError and stays untouched.
    QCoro::Task<> openFile(QString path);

    // Throws std::logic_error("DatabaseService.databasePath read before init().").
    QString databasePath() const;

    // Never fails; later run() calls fail until reopen().
    QCoro::Task<> close();
    // Opens the stored path again with the same hooks.
    QCoro::Task<> reopen();

    // Queues fn(SQLite::Database&) on the worker.
    // Inside a coroutine, bind the returned future to a local before co_await: GCC 12
    // destroys a lambda temporary written inside a co_await expression twice. The future carries fn's result, or its
    // exception; a write of several rows holds a SQLite::Transaction inside one fn.
    template <typename Fn>
    auto run(Fn fn) -> QFuture<std::invoke_result_t<Fn, SQLite::Database&>> {
        return runOn(worker_.get(), [this, fn = std::move(fn)]() mutable {
            const Running running(*this);
            return fn(connection());
        });
    }

    // As run(), queued behind every run() waiting or yet to come before it starts: work the
    // user waits for never queues behind it, though one running still holds the worker.
    template <typename Fn>
    auto runWhenFree(Fn fn) -> QFuture<std::invoke_result_t<Fn, SQLite::Database&>> {
        return runOn(
            worker_.get(),
            [this, fn = std::move(fn)]() mutable {
                const Running running(*this);
                return fn(connection());
            },
            kLowestPriority);
    }

    // Which connection run() hands out: a new number at every open. Read it on the worker
    // only (inside run()); with the connection's change counters it tells whether what
    // an earlier run() read may still be current.
    std::uint64_t connectionSerial() const { return serial_; }

    // Whether the kept totals of the open file match this build and may be read. False when
    // the open could not rebuild them (another program held the file for writing): readers
    // then answer from the rows, and the next open tries again. Read it inside run().
    bool keptTotalsUsable() const { return keptTotalsUsable_; }

    // Inside run() only, on the connection it handed. A long write into a file that holds
    // none of what the kept totals sum yet (a till taking a whole shop at its first pull)
    // would keep them row by row, each line's keys all over the file: the set is set aside
    // (KeptTotals::setAside) and keptTotalsUsable() answers false until keepTotalsAgain()
    // rebuilds it from the rows, which it answers. A process that ends first leaves the set
    // for the next open to rebuild. Throws std::logic_error outside run().
    static void setKeptTotalsAside(SQLite::Database& db);
    static bool keepTotalsAgain(SQLite::Database& db);

    // Memory kept for pages and sorting. The file's pages stay in the system's cache
    // anyway, so a larger cache only raises the process's peak: a list that scans the
    // products fills whatever it is given.
    static constexpr int kCacheKiB = 8 * 1024;

    // How many statements stay prepared on the connection (BoundStatement), the least
    // recently used going first.
    static constexpr std::size_t kStatementCacheSize = 128;

private:
    // Marks the worker as inside this service's run() while it lives.
    class Running {
    public:
        explicit Running(const DatabaseService& service);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        const DatabaseService* outer_;
    };

    // The statement cache, reached through BoundStatement (see there): the cached statement
    // of this SQL, reset and unbound, or one of its own while a reader still holds that.
    friend class BoundStatement;
    std::shared_ptr<SQLite::Statement> cachedStatement(const std::string& sql);

    static constexpr int kLowestPriority = std::numeric_limits<int>::min();

    SQLite::Database& connection();
    // The service whose run() the calling thread is inside, with `db` its connection.
    static const DatabaseService& runningWith(SQLite::Database& db);
    void openOnWorker(const QString& path);

    std::unique_ptr<QThreadPool> worker_;
    std::unique_ptr<SQLite::Database> db_;  // touched on the worker only
    // The statement cache, of db_, so it goes before db_ does; touched on the worker only.
    struct CachedStatement {
        std::shared_ptr<SQLite::Statement> statement;
        std::list<std::string>::iterator use;  // in recentUse_
    };
    std::unordered_map<std::string, CachedStatement> statements_;
    std::list<std::string> recentUse_;  // the cached texts, the last used first
    void clearStatements();
    QString path_;
    bool closed_ = false;
    std::uint64_t serial_ = 0;  // touched on the worker only
    mutable std::atomic<bool> keptTotalsUsable_ = false;
    int busyTimeoutMs_;
};
