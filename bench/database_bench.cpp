// The floor later benchmarks compare with: opening the database and one small statement
// round trip through the worker, beside the same work in the sqlite3 shell.
#include "core/database/database_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QProcess>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>

#include <benchmark/benchmark.h>

namespace {

template <typename T>
T await(QFuture<T> future) {
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>) return future.result();
}

void openNewDatabase(DatabaseService& service, const QString& path) {
    bool done = false;
    auto task = [&]() -> QCoro::Task<> {
        co_await service.openFile(path);
        done = true;
    };
    task();
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void BM_OpenNewDatabase(benchmark::State& state) {
    QTemporaryDir dir;
    int n = 0;
    for (auto _ : state) {
        DatabaseService service;
        openNewDatabase(service, dir.filePath(QStringLiteral("db%1.db").arg(n++)));
    }
}
BENCHMARK(BM_OpenNewDatabase)->Unit(benchmark::kMillisecond);

void BM_WorkerRoundTrip(benchmark::State& state) {
    QTemporaryDir dir;
    DatabaseService service;
    openNewDatabase(service, dir.filePath(QStringLiteral("inventory.db")));
    await(service.run([](SQLite::Database& db) { db.exec("INSERT INTO units(name, symbol) VALUES ('Piece', 'pc')"); }));
    for (auto _ : state) {
        auto value = await(service.run([](SQLite::Database& db) {
            SQLite::Statement q(db, "SELECT name FROM units WHERE id = ?");
            q.bind(1, 1);
            q.executeStep();
            return q.getColumn(0).getString();
        }));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_WorkerRoundTrip)->Unit(benchmark::kMicrosecond);

// The shell pays its process start too: this is the ceiling a one-off query can reach
// from outside, for scale.
void BM_Sqlite3ShellSameQuery(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inventory.db"));
    {
        DatabaseService service;
        openNewDatabase(service, path);
        await(service.run([](SQLite::Database& db) { db.exec("INSERT INTO units(name, symbol) VALUES ('Piece', 'pc')"); }));
    }
    for (auto _ : state) {
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {path, QStringLiteral("SELECT name FROM units WHERE id = 1;")});
        if (!shell.waitForFinished() || shell.exitCode() != 0) {
            state.SkipWithError("sqlite3 shell not available");
            break;
        }
    }
}
BENCHMARK(BM_Sqlite3ShellSameQuery)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
