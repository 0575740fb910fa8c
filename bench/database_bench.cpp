// The database service's fixed costs against floors measured in the same run and process,
// app and floor alternating which goes first:
//   BM_OpenNewDatabase        creating a new file with the whole schema
//   BM_OpenExistingDatabase   opening the demo shop (its history included), as every start
//                             does, beside a replay of the statements that open ran (recorded
//                             in an untimed round) on a new connection through the C API
//   BM_WorkerRoundTrip        one small statement through the worker and back, awaited in an
//                             event loop as a page's holder awaits it, beside the same
//                             statement prepared and stepped on this thread (x_floor) and
//                             handed to a second thread with a condition variable
//                             (x_handover_floor)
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
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Waits in an event loop, as the application's thread does: polling the loop would take the
// one processor from the worker doing the open.
void openDatabase(DatabaseService& service, const QString& path) { QCoro::waitFor(service.openFile(path)); }

// The future awaited in an event loop, as a page's holder awaits its reads.
template <typename T>
T awaited(QFuture<T> future) {
    const auto task = [](QFuture<T> f) -> QCoro::Task<T> { co_return co_await f; };
    return QCoro::waitFor(task(std::move(future)));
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
        auto value = awaited(service.run([](SQLite::Database& db) {
            SQLite::Statement q(db, "SELECT name FROM units WHERE id = ?");
            q.bind(1, 1);
            q.executeStep();
            return q.getColumn(0).getString();
        }));
        benchmark::DoNotOptimize(value);
        return timer.nsecsElapsed() / 1e9;
    };
    const auto statement = [raw] {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(raw, "SELECT name FROM units WHERE id = ?", -1, &q, nullptr);
        sqlite3_bind_int(q, 1, 1);
        sqlite3_step(q);
        std::string name(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        benchmark::DoNotOptimize(name);
        sqlite3_finalize(q);
    };
    // The same statement on this thread, without the queue and the thread switch.
    const auto here = [&statement] {
        QElapsedTimer timer;
        timer.start();
        statement();
        return timer.nsecsElapsed() / 1e9;
    };
    // The same statement handed to a thread of its own and back with nothing but a mutex and
    // a condition variable: the least a hand-over costs, two thread switches on this processor.
    std::mutex mutex;
    std::condition_variable changed;
    long asked = 0;
    long answered = 0;
    bool stop = false;
    std::thread other([&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || asked > answered; });
            if (stop) return;
            lock.unlock();
            statement();
            lock.lock();
            ++answered;
            // Woken after the unlock, the waiter does not wake into a held mutex.
            lock.unlock();
            changed.notify_all();
            lock.lock();
        }
    });
    const auto handed = [&] {
        QElapsedTimer timer;
        timer.start();
        std::unique_lock lock(mutex);
        ++asked;
        lock.unlock();
        changed.notify_all();
        lock.lock();
        changed.wait(lock, [&] { return answered == asked; });
        return timer.nsecsElapsed() / 1e9;
    };
    std::vector<double> trips, floors, handovers;
    int round = 0;
    for (auto _ : state) {
        double seconds = 0;
        double floor = 0;
        double handover = 0;
        if (round++ % 2 == 0) {
            seconds = trip();
            floor = here();
            handover = handed();
        } else {
            handover = handed();
            floor = here();
            seconds = trip();
        }
        state.SetIterationTime(seconds);
        trips.push_back(seconds);
        floors.push_back(floor);
        handovers.push_back(handover);
    }
    {
        const std::lock_guard lock(mutex);
        stop = true;
    }
    changed.notify_all();
    other.join();
    sqlite3_close(raw);
    state.counters["median_us"] = median(trips) * 1e6;
    state.counters["floor_median_us"] = median(floors) * 1e6;
    state.counters["x_floor"] = median(trips) / median(floors);
    state.counters["handover_floor_us"] = median(handovers) * 1e6;
    state.counters["x_handover_floor"] = median(trips) / median(handovers);
}
BENCHMARK(BM_WorkerRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

int main(int argc, char** argv) {
    const BenchFloor::PrivateDebugLog log;
    QCoreApplication app(argc, argv);
    return BenchFloor::runPinnedBenchmarks(argc, argv);
}
