#pragma once

#include "core/database/consistency_check.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class DatabaseService;

// Compares the kept totals' figures with the rows after the file is open, and rebuilds
// from the rows whatever differs: the open itself only compares their definitions, so a
// figure edited or damaged by hand would otherwise show until the next rebuild. Every
// comparison runs on the database worker when nothing else waits for it
// (DatabaseService::runWhenFree), each table in parts of its keys sized to take about
// turnBudgetMs, so a page's read waits at most for one part. Each part reads both sides at
// once, so a sale committed between two parts is never taken for a difference. Each pass
// logs one "KeptTotals:" line, and one per table it rebuilt, and a pass that rebuilt any
// announces it through KeptTotalsNotice. Used on the user-interface thread.
//
// The whole history is compared after every open: a file copied, restored or edited while
// the program was closed carries no trustworthy mark of its last comparison. Only the last
// whole comparison of the file as open now is remembered, in memory, for the idle moments
// of a long open.
class KeptTotalsWatch {
public:
    struct Options {
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        // The days a start compares first: today and those before it.
        int recentDays = 31;
        // An idle moment compares the whole history again once the file's last whole
        // comparison since it was opened is this old.
        qint64 idleHistoryEverySecs = 24 * 3600;
        // How long one part may hold the worker: the next part's size follows the last's time
        // on this clock (milliseconds; read on the worker).
        qint64 turnBudgetMs = 40;
        std::function<qint64()> clockMs;
        // The kept rows of a table's first part, and the most a part may grow to.
        int firstPartRows = 16;
        int maxPartRows = 1 << 20;
        // Called after each part with how long it held the worker, on the user-interface
        // thread, before the next is queued.
        std::function<void(const QString& table, int part, qint64 ms)> betweenParts;
    };

    struct Outcome {
        bool ran = false;     // false: another pass was running, or the totals are not in use
        QStringList rebuilt;  // tables whose figures differed and were rebuilt
        QStringList failed;   // "table: error" for tables that could not be compared or rebuilt
        int turns = 0;        // jobs on the worker
        qint64 longestTurnMs = 0;
    };

    KeptTotalsWatch(std::shared_ptr<DatabaseService> database, Options options);
    explicit KeptTotalsWatch(std::shared_ptr<DatabaseService> database);
    ~KeptTotalsWatch();
    KeptTotalsWatch(const KeptTotalsWatch&) = delete;
    KeptTotalsWatch& operator=(const KeptTotalsWatch&) = delete;

    // After each start: the recent days and the catalogue, then the whole history.
    QCoro::Task<Outcome> afterStart();
    // The user has left the program alone: the whole history, unless it was compared whole
    // since the file was last opened (a restore opens it again) less than
    // idleHistoryEverySecs ago.
    QCoro::Task<Outcome> whenIdle();

    // One pass now: the days from `since` on (the catalogue whole), or the whole history.
    QCoro::Task<Outcome> verifyRecent();
    QCoro::Task<Outcome> verifyHistory();

private:
    QCoro::Task<Outcome> pass(ConsistencyCheck::Scope scope);

    struct Verified {
        std::uint64_t connection = 0;  // DatabaseService::connectionSerial() of the open
        QDateTime at;
    };

    std::shared_ptr<DatabaseService> database_;
    Options options_;
    std::optional<Verified> historyVerified_;
    bool running_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
