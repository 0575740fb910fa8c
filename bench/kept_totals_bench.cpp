// The comparison of the kept totals' figures with the rows that runs after each start, on the
// demo shop (100,000 products, two years of trading up to today):
//  - BM_RecentPass: the last 31 days and the catalogue, as every start runs it first.
//  - BM_WholePass: the whole history, as every start runs it next.
// Each pass queues one part of a table at a time behind every other job of the worker:
// "longest_turn_ms" is the longest a page's read can wait behind it (beside the median and
// the 99th percentile of the turns), "turns" how many parts a pass took. On a busy machine a
// turn's time also holds the waits for the processor. The start itself never waits for a pass.
// The run pins itself to one processor (AMBREL_BENCH_CPU chooses which).
#include "bench_floor.h"
#include "core/database/database_service.h"
#include "core/database/kept_totals_watch.h"
#include "core/database/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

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
    // Waits without spinning: the worker shares the one processor with this thread.
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::move(*result);
}

struct Turn {
    qint64 ms;
    QString table;
};

struct Shop {
    std::shared_ptr<DatabaseService> database = std::make_shared<DatabaseService>();
    std::vector<Turn> turns;  // of the passes since last cleared
    KeptTotalsWatch watch{database, [this] {
                              KeptTotalsWatch::Options options;
                              options.betweenParts = [this](const QString& table, int, qint64 ms) {
                                  turns.push_back({ms, table});
                              };
                              return options;
                          }()};

    Shop() {
        const QString path =
            BenchFloor::historyDatabase("AMBREL_KEPT_TOTALS_DB", QStringLiteral("kept_totals_demo"), kProducts);
        bool done = false;
        auto open = [&]() -> QCoro::Task<> {
            co_await database->openFile(path);
            done = true;
        };
        open();
        while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

Shop& shop() {
    static Shop instance;
    return instance;
}

void runPass(benchmark::State& state, bool whole) {
    std::vector<Turn>& turns = shop().turns;
    turns.clear();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const KeptTotalsWatch::Outcome outcome =
            finish(whole ? shop().watch.verifyHistory() : shop().watch.verifyRecent());
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        if (!outcome.rebuilt.isEmpty()) state.SkipWithError("the demo shop's kept totals differed from its rows");
        state.counters["turns"] = outcome.turns;
    }
    if (turns.empty()) return;
    std::sort(turns.begin(), turns.end(), [](const Turn& a, const Turn& b) { return a.ms < b.ms; });
    const auto at = [&turns](double share) {
        return static_cast<double>(turns[std::min(turns.size() - 1, std::size_t(share * turns.size()))].ms);
    };
    state.counters["median_turn_ms"] = at(0.5);
    state.counters["p99_turn_ms"] = at(0.99);
    state.counters["longest_turn_ms"] = static_cast<double>(turns.back().ms);
    std::fprintf(stderr, "%s: the longest turn %lld ms (%s)\n", whole ? "whole history" : "recent days",
                 static_cast<long long>(turns.back().ms), qPrintable(turns.back().table));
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
