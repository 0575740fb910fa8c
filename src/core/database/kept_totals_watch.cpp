#include "core/database/kept_totals_watch.h"

#include "core/database/database_service.h"
#include "core/database/kept_totals_notice.h"
#include "core/database/schema.h"
#include "core/logger/debug_logger.h"

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace {

struct KeptTableVerdict {
    bool inUse = true;  // false: the open could not rebuild the set, readers use the rows
    QStringList differences;
    bool rebuilt = false;
    QString error;
    std::optional<std::string> partEnd;  // none: the table's last part
    qint64 ms = 0;
    std::uint64_t connection = 0;  // the open the part read
};

qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The next part's rows, scaled by how the last part's time compared with the budget; a step
// at most four times up or down, as a part's rows differ in cost.
int nextPartRows(int rows, qint64 ms, const KeptTotalsWatch::Options& options) {
    const double factor =
        std::clamp(static_cast<double>(options.turnBudgetMs) / static_cast<double>(std::max<qint64>(ms, 1)), 0.25, 4.0);
    return static_cast<int>(std::clamp(rows * factor, 1.0, static_cast<double>(std::max(1, options.maxPartRows))));
}

QString scopeText(const ConsistencyCheck::Scope& scope) {
    if (!scope.since.isValid()) return QStringLiteral("the whole history");
    return QStringLiteral("the days from %1 on and the catalogue").arg(scope.since.toString(Qt::ISODate));
}

// The first few differences, so one damaged day does not flood the log.
QString sample(const QStringList& differences) {
    constexpr int kShown = 3;
    QString text = differences.mid(0, kShown).join(QStringLiteral("; "));
    if (differences.size() > kShown) text += QStringLiteral("; and %1 more").arg(differences.size() - kShown);
    return text;
}

}  // namespace

KeptTotalsWatch::KeptTotalsWatch(std::shared_ptr<DatabaseService> database, Options options)
    : database_(std::move(database)), options_(std::move(options)) {
    if (!options_.clockMs) options_.clockMs = steadyMs;
}

KeptTotalsWatch::KeptTotalsWatch(std::shared_ptr<DatabaseService> database)
    : KeptTotalsWatch(std::move(database), Options{}) {}

KeptTotalsWatch::~KeptTotalsWatch() { *alive_ = false; }

QCoro::Task<KeptTotalsWatch::Outcome> KeptTotalsWatch::afterStart() {
    const std::shared_ptr<bool> alive = alive_;
    Outcome recent = co_await verifyRecent();
    if (!*alive) co_return recent;
    Outcome history = co_await verifyHistory();
    if (!*alive) co_return recent;
    recent.ran = recent.ran || history.ran;
    recent.rebuilt << history.rebuilt;
    recent.failed << history.failed;
    recent.turns += history.turns;
    recent.longestTurnMs = std::max(recent.longestTurnMs, history.longestTurnMs);
    co_return recent;
}

QCoro::Task<KeptTotalsWatch::Outcome> KeptTotalsWatch::whenIdle() {
    const std::shared_ptr<bool> alive = alive_;
    if (historyVerified_) {
        DatabaseService* service = database_.get();
        auto asking = service->runWhenFree([service](SQLite::Database&) { return service->connectionSerial(); });
        std::uint64_t connection = 0;
        try {
            connection = co_await asking;
        } catch (const std::exception&) {
            co_return Outcome{};  // closed for a restore: the idle moment after it compares
        }
        if (!*alive || !historyVerified_) co_return Outcome{};
        // A time ahead of the clock (the clock was set back) counts as old.
        const QDateTime now = options_.now();
        const QDateTime& last = historyVerified_->at;
        if (historyVerified_->connection == connection && last <= now &&
            last.secsTo(now) < options_.idleHistoryEverySecs)
            co_return Outcome{};
    }
    co_return co_await verifyHistory();
}

QCoro::Task<KeptTotalsWatch::Outcome> KeptTotalsWatch::verifyRecent() {
    const QDate today = options_.now().date();
    co_return co_await pass(ConsistencyCheck::Scope::from(today.addDays(1 - std::max(1, options_.recentDays))));
}

QCoro::Task<KeptTotalsWatch::Outcome> KeptTotalsWatch::verifyHistory() {
    co_return co_await pass(ConsistencyCheck::Scope::whole());
}

QCoro::Task<KeptTotalsWatch::Outcome> KeptTotalsWatch::pass(ConsistencyCheck::Scope scope) {
    Outcome outcome;
    if (running_) co_return outcome;
    running_ = true;
    const std::shared_ptr<bool> alive = alive_;
    // The open every part read: a pass that spans a reopen has compared no one file whole.
    std::optional<std::uint64_t> connection;
    bool oneOpen = true;
    DatabaseService* service = database_.get();
    for (const char* table : Schema::keptTotalsTables()) {
        const QString name = QString::fromLatin1(table);
        const bool inParts = ConsistencyCheck::inParts(table);
        KeptTableVerdict found;
        std::optional<std::string> after;
        int rows = std::clamp(options_.firstPartRows, 1, std::max(1, options_.maxPartRows));
        for (int part = 0;; ++part) {
            // One part per turn on the worker: whatever the user asks meanwhile goes first.
            auto verdict = service->runWhenFree(
                [service, table, scope, inParts, after, rows, clock = options_.clockMs](SQLite::Database& db) {
                    KeptTableVerdict turn;
                    turn.connection = service->connectionSerial();
                    if (!service->keptTotalsUsable()) {
                        turn.inUse = false;
                        return turn;
                    }
                    const qint64 started = clock();
                    try {
                        ConsistencyCheck::Scope within = scope;
                        if (inParts) {
                            within.after = after;
                            within.upTo = ConsistencyCheck::partEnd(db, table, within, rows);
                            turn.partEnd = within.upTo;
                        }
                        turn.differences = ConsistencyCheck::compare(db, table, within);
                        if (!turn.differences.isEmpty()) {
                            ConsistencyCheck::rebuild(db, table, within);
                            turn.rebuilt = true;
                        }
                    } catch (const std::exception& e) {
                        turn.error = QString::fromUtf8(e.what());
                    }
                    turn.ms = clock() - started;
                    return turn;
                });
            KeptTableVerdict turn;
            try {
                turn = co_await verdict;
            } catch (const std::exception& e) {
                turn.error = QString::fromUtf8(e.what());  // closed for a restore
            }
            if (!*alive) co_return outcome;
            if (!turn.inUse) {
                running_ = false;
                co_return outcome;
            }
            outcome.ran = true;
            if (turn.error.isEmpty()) {
                if (connection && *connection != turn.connection) oneOpen = false;
                connection = turn.connection;
            }
            ++outcome.turns;
            outcome.longestTurnMs = std::max(outcome.longestTurnMs, turn.ms);
            found.differences << turn.differences;
            found.rebuilt = found.rebuilt || turn.rebuilt;
            found.error = turn.error;
            if (options_.betweenParts) options_.betweenParts(name, part, turn.ms);
            // A part that failed ends the table: the next would likely fail alike.
            if (!found.error.isEmpty() || !turn.partEnd) break;
            after = std::move(turn.partEnd);
            rows = nextPartRows(rows, turn.ms, options_);
        }
        if (!found.differences.isEmpty()) {
            const QString line = QStringLiteral("KeptTotals: %1 differed from its rows in %2 figures (%3): %4")
                                     .arg(name)
                                     .arg(found.differences.size())
                                     .arg(scopeText(scope), sample(found.differences));
            DebugLogger::log(line + (found.error.isEmpty() ? QStringLiteral("; rebuilt from the rows")
                                                           : QStringLiteral("; not rebuilt: ") + found.error));
        } else if (!found.error.isEmpty()) {
            DebugLogger::log(QStringLiteral("KeptTotals: %1 not verified: %2").arg(name, found.error));
        }
        if (found.rebuilt) outcome.rebuilt << name;
        if (!found.error.isEmpty()) outcome.failed << name + QStringLiteral(": ") + found.error;
    }
    running_ = false;
    QString summary = QStringLiteral("KeptTotals: ") + scopeText(scope) + QStringLiteral(" verified");
    if (!outcome.failed.isEmpty())
        summary += QStringLiteral(", except %1").arg(outcome.failed.size()) + QStringLiteral(" tables");
    summary += outcome.rebuilt.isEmpty() ? QStringLiteral("; every figure agreed with the rows")
                                         : QStringLiteral("; rebuilt: ") + outcome.rebuilt.join(QStringLiteral(", "));
    summary +=
        QStringLiteral(" (%1 turns on the database, the longest %2 ms)").arg(outcome.turns).arg(outcome.longestTurnMs);
    DebugLogger::log(summary);
    if (!scope.since.isValid() && outcome.failed.isEmpty() && connection && oneOpen)
        historyVerified_ = Verified{*connection, options_.now()};
    if (!outcome.rebuilt.isEmpty()) Q_EMIT KeptTotalsNotice::instance().rebuilt(outcome.rebuilt);
    co_return outcome;
}
