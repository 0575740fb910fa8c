// The comparison of the kept totals' figures with the rows that runs after each start, on the
// demo shop (100,000 products, two years of trading up to today):
//  - BM_RecentPass: the last 31 days and the catalogue, as every start runs it.
//  - BM_WholePass: the whole history, as an idle moment or a week's wait runs it.
// Each pass queues one table at a time behind every other job of the worker: "longest_turn_ms"
// is the longest a page's read can wait behind it. The start itself never waits for a pass.
// The run pins itself to one processor (AMBREL_BENCH_CPU chooses which).
#include "bench_floor.h"
#include "core/database/database_service.h"
#include "core/database/kept_totals_watch.h"
#include "core/database/schema.h"
#include "core/storage/preference_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int kProducts = 100000;

template <typename T>
T finish(QCoro::Task<T> task) {
    bool done = false;
    std::optional<T> result;
    auto runner = [&]() -> QCoro::Task<> {
        result.emplace(co_await std::move(task));
        done = true;
    };
    runner();
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return std::move(*result);
}

struct Shop {
    std::shared_ptr<DatabaseService> database = std::make_shared<DatabaseService>();
    QTemporaryDir home;
    PreferenceStore preferences{home.filePath(QStringLiteral("preferences.json"))};
    KeptTotalsWatch watch{database, preferences};

    Shop() {
        const QString path =
            BenchFloor::historyDatabase("AMBREL_KEPT_TOTALS_DB", QStringLiteral("kept_totals_demo"), kProducts);
        bool done = false;
        auto open = [&]() -> QCoro::Task<> {
            co_await database->openFile(path);
            done = true;
        };
        open();
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
};

Shop& shop() {
    static Shop instance;
    return instance;
}

// The longest one table of the pass holds the worker.
double longestTurnMs(const ConsistencyCheck::Scope& scope) {
    double longest = 0;
    for (const char* table : Schema::keptTotalsTables()) {
        QElapsedTimer timer;
        timer.start();
        auto turn = shop().database->runWhenFree(
            [table, scope](SQLite::Database& db) { return ConsistencyCheck::compare(db, table, scope).size(); });
        turn.waitForFinished();
        longest = std::max(longest, timer.nsecsElapsed() / 1e6);
    }
    return longest;
}

void runPass(benchmark::State& state, bool whole) {
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const KeptTotalsWatch::Outcome outcome =
            finish(whole ? shop().watch.verifyHistory() : shop().watch.verifyRecent());
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (!outcome.rebuilt.isEmpty()) state.SkipWithError("the demo shop's kept totals differed from its rows");
    }
    const ConsistencyCheck::Scope scope =
        whole ? ConsistencyCheck::Scope::whole() : ConsistencyCheck::Scope::from(QDate::currentDate().addDays(-30));
    state.counters["longest_turn_ms"] = longestTurnMs(scope);
}

void BM_RecentPass(benchmark::State& state) { runPass(state, false); }
BENCHMARK(BM_RecentPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WholePass(benchmark::State& state) { runPass(state, true); }
BENCHMARK(BM_WholePass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    const BenchFloor::PrivateDebugLog log;
    QCoreApplication app(argc, argv);
    return BenchFloor::runPinnedBenchmarks(argc, argv);
}
