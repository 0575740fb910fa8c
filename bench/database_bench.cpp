// The database service's fixed costs against floors measured in the same run and process:
//   BM_OpenNewDatabase        creating a new file with the whole schema
//   BM_OpenExistingDatabase   opening a file that already has it, as every start does,
//                             beside sqlite3_open_v2 and a schema-version read (x_floor)
//   BM_WorkerRoundTrip        one small statement through the worker and back, beside the
//                             same statement prepared and stepped on this thread (x_floor)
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

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// A file with the whole schema and one unit.
QString preparedDatabase(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("inventory.db"));
    DatabaseService service;
    openDatabase(service, path);
    await(service.run([](SQLite::Database& db) { db.exec("INSERT INTO units(name, symbol) VALUES ('Piece', 'pc')"); }));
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
    QTemporaryDir dir;
    const QString path = preparedDatabase(dir);
    const QByteArray file = QFile::encodeName(path);
    std::vector<double> opens, floors;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        {
            DatabaseService service;
            openDatabase(service, path);
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        opens.push_back(seconds);

        state.PauseTiming();
        timer.restart();
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* version = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr);
        sqlite3_step(version);
        benchmark::DoNotOptimize(sqlite3_column_int(version, 0));
        sqlite3_finalize(version);
        sqlite3_close(db);
        floors.push_back(timer.nsecsElapsed() / 1e9);
        state.ResumeTiming();
    }
    state.counters["median_ms"] = median(opens) * 1e3;
    state.counters["floor_median_ms"] = median(floors) * 1e3;
    state.counters["x_floor"] = median(opens) / median(floors);
}
BENCHMARK(BM_OpenExistingDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_WorkerRoundTrip(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = preparedDatabase(dir);
    DatabaseService service;
    openDatabase(service, path);
    sqlite3* raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    std::vector<double> trips, floors;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto value = await(service.run([](SQLite::Database& db) {
            SQLite::Statement q(db, "SELECT name FROM units WHERE id = ?");
            q.bind(1, 1);
            q.executeStep();
            return q.getColumn(0).getString();
        }));
        benchmark::DoNotOptimize(value);
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        trips.push_back(seconds);

        // The same statement on this thread, without the queue and the thread switch.
        state.PauseTiming();
        timer.restart();
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(raw, "SELECT name FROM units WHERE id = ?", -1, &q, nullptr);
        sqlite3_bind_int(q, 1, 1);
        sqlite3_step(q);
        std::string name(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        benchmark::DoNotOptimize(name);
        sqlite3_finalize(q);
        floors.push_back(timer.nsecsElapsed() / 1e9);
        state.ResumeTiming();
    }
    sqlite3_close(raw);
    state.counters["median_us"] = median(trips) * 1e6;
    state.counters["floor_median_us"] = median(floors) * 1e6;
    state.counters["x_floor"] = median(trips) / median(floors);
}
BENCHMARK(BM_WorkerRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir logDir;
    // Opening a database writes a diagnostics line; keep it out of the user's own log.
    if (qEnvironmentVariableIsEmpty("AMBREL_DEBUG_LOG"))
        qputenv("AMBREL_DEBUG_LOG", QFile::encodeName(logDir.filePath(QStringLiteral("debug.txt"))));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    std::printf("peak memory of this process: %.1f MiB\n", BenchFloor::ownPeakMiB());
    benchmark::Shutdown();
    return 0;
}
