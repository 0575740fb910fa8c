// The database service's fixed costs against floors measured in the same run and process,
// app and floor alternating which goes first:
//   BM_OpenNewDatabase        creating a new file with the whole schema
//   BM_OpenExistingDatabase   opening the demo shop (its history included), as every start
//                             does, beside a replay of the statements that open ran (recorded
//                             in an untimed round) on a new connection through the C API
//   BM_WorkerRoundTrip        one small statement through the worker and back, beside the
//                             same statement prepared and stepped on this thread (x_floor)
// The run pins itself to one processor (AMBREL_BENCH_CPU chooses which).
#include "bench_floor.h"
#include "core/database/database_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

template <typename T>
T await(QFuture<T> future) {
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>) return future.result();
}

void openDatabase(DatabaseService& service, const QString& path) {
    bool done = false;
    auto task = [&]() -> QCoro::Task<> {
        co_await service.openFile(path);
        done = true;
    };
    task();
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

using BenchFloor::median;

const QString& demoShop() {
    static const QString path =
        BenchFloor::historyDatabase("AMBREL_DATABASE_BENCH_DB", QStringLiteral("ambrel_database_bench"), 100'000);
    return path;
}

void BM_OpenNewDatabase(benchmark::State& state) {
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : state) {
        DatabaseService service;
        openDatabase(service, dir.filePath(QStringLiteral("db%1.db").arg(n++)));
    }
}
BENCHMARK(BM_OpenNewDatabase)->Unit(benchmark::kMillisecond);

void BM_OpenExistingDatabase(benchmark::State& state) {
    const QString path = demoShop();
    const auto open = [&path] {
        QElapsedTimer timer;
        timer.start();
        {
            DatabaseService service;
            openDatabase(service, path);
        }
        return timer.nsecsElapsed() / 1e9;
    };
    open();
    BenchFloor::Script script;
    {
        BenchFloor::Recording recording;
        open();
        script = recording.stop();
    }
    const auto replay = [&path, &script] {
        QElapsedTimer timer;
        timer.start();
        {
            BenchFloor::Replay floor(path);
            floor.run(script);
        }
        return timer.nsecsElapsed() / 1e9;
    };
    std::vector<double> opens, floors;
    int round = 0;
    for (auto _ : state) {
        double seconds = 0;
        double floor = 0;
        if (round++ % 2 == 0) {
            seconds = open();
            floor = replay();
        } else {
            floor = replay();
            seconds = open();
        }
        state.SetIterationTime(seconds);
        opens.push_back(seconds);
        floors.push_back(floor);
    }
    state.counters["median_ms"] = median(opens) * 1e3;
    state.counters["floor_median_ms"] = median(floors) * 1e3;
    state.counters["x_floor"] = median(opens) / median(floors);
    state.counters["statements"] = static_cast<double>(script.size());
}
BENCHMARK(BM_OpenExistingDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_WorkerRoundTrip(benchmark::State& state) {
    const QString path = demoShop();
    DatabaseService service;
    openDatabase(service, path);
    sqlite3* raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    const auto trip = [&service] {
        QElapsedTimer timer;
        timer.start();
        auto value = await(service.run([](SQLite::Database& db) {
            SQLite::Statement q(db, "SELECT name FROM units WHERE id = ?");
            q.bind(1, 1);
            q.executeStep();
            return q.getColumn(0).getString();
        }));
        benchmark::DoNotOptimize(value);
        return timer.nsecsElapsed() / 1e9;
    };
    // The same statement on this thread, without the queue and the thread switch.
    const auto here = [raw] {
        QElapsedTimer timer;
        timer.start();
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(raw, "SELECT name FROM units WHERE id = ?", -1, &q, nullptr);
        sqlite3_bind_int(q, 1, 1);
        sqlite3_step(q);
        std::string name(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        benchmark::DoNotOptimize(name);
        sqlite3_finalize(q);
        return timer.nsecsElapsed() / 1e9;
    };
    std::vector<double> trips, floors;
    int round = 0;
    for (auto _ : state) {
        double seconds = 0;
        double floor = 0;
        if (round++ % 2 == 0) {
            seconds = trip();
            floor = here();
        } else {
            floor = here();
            seconds = trip();
        }
        state.SetIterationTime(seconds);
        trips.push_back(seconds);
        floors.push_back(floor);
    }
    sqlite3_close(raw);
    state.counters["median_us"] = median(trips) * 1e6;
    state.counters["floor_median_us"] = median(floors) * 1e6;
    state.counters["x_floor"] = median(trips) / median(floors);
}
BENCHMARK(BM_WorkerRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

int main(int argc, char** argv) {
    const BenchFloor::PrivateDebugLog log;
    QCoreApplication app(argc, argv);
    return BenchFloor::runPinnedBenchmarks(argc, argv);
}
