#pragma once

#include "core/database/consistency_check.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QStringList>

#include <functional>
#include <memory>

class DatabaseService;
class PreferenceStore;

// Compares the kept totals' figures with the rows after the file is open, and rebuilds
// from the rows whatever differs: the open itself only compares their definitions, so a
// figure edited or damaged by hand would otherwise show until the next rebuild. Every
// comparison runs on the database worker when nothing else waits for it
// (DatabaseService::runWhenFree), each table in parts of its keys sized to take about
// turnBudgetMs, so a page's read waits at most for one part. Each part reads both sides at
// once, so a sale committed between two parts is never taken for a difference. Each pass
// logs one "KeptTotals:" line, and one per table it rebuilt. Used on the user-interface
// thread; the time of the last whole pass is kept in the preferences.
class KeptTotalsWatch {
public:
    struct Options {
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
        // The days a start compares: today and those before it.
        int recentDays = 31;
        // The whole history is compared at a start once its last comparison is this old...
        qint64 historyEverySecs = 7 * 24 * 3600;
        // ...and when the user is idle once it is this old.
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

    static constexpr const char* kHistoryVerifiedKey = "keptTotals.historyVerifiedAt";

    KeptTotalsWatch(std::shared_ptr<DatabaseService> database, PreferenceStore& preferences, Options options);
    KeptTotalsWatch(std::shared_ptr<DatabaseService> database, PreferenceStore& preferences);
    ~KeptTotalsWatch();
    KeptTotalsWatch(const KeptTotalsWatch&) = delete;
    KeptTotalsWatch& operator=(const KeptTotalsWatch&) = delete;

    // After each start: the recent days and the catalogue, then the whole history when its
    // last comparison is older than historyEverySecs (or never was).
    QCoro::Task<Outcome> afterStart();
    // The user has left the program alone: the whole history when its last comparison is
    // older than idleHistoryEverySecs.
    QCoro::Task<Outcome> whenIdle();

    // One pass now: the days from `since` on (the catalogue whole), or the whole history.
    QCoro::Task<Outcome> verifyRecent();
    QCoro::Task<Outcome> verifyHistory();

private:
    QCoro::Task<Outcome> pass(ConsistencyCheck::Scope scope);
    bool historyOlderThan(qint64 secs) const;

    std::shared_ptr<DatabaseService> database_;
    PreferenceStore& preferences_;
    Options options_;
    bool running_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
