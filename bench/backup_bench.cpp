// Making a compressed, validated backup of a 200 MB shop database, beside the floor of
// the same bytes copied with `cp` and compressed with `gzip -6` in the same run.
#include "core/database/database_service.h"
#include "core/utils/heap_reuse.h"
#include "features/backup/data/datasource/backup_local_datasource.h"
#include "features/backup/data/repository/backup_repository.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

template <typename T>
T runToEnd(QCoro::Task<T> task) {
    std::optional<T> result;
    auto runner = [&]() -> QCoro::Task<> { result.emplace(co_await std::move(task)); };
    runner();
    while (!result) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return std::move(*result);
}

void runToEnd(QCoro::Task<> task) {
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        co_await std::move(task);
        done = true;
    };
    runner();
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

struct Shop {
    QTemporaryDir dir;
    std::shared_ptr<DatabaseService> database = std::make_shared<DatabaseService>();
    std::shared_ptr<BackupFileService> files = std::make_shared<BackupFileService>();
    std::shared_ptr<BackupRepository> repository;

    Shop() {
        runToEnd(database->openFile(dir.filePath(QStringLiteral("inventory.db"))));
        // Long sales histories dominate a real shop's file: many short rows of text and numbers.
        auto fill = database->run([](SQLite::Database& db) {
            SQLite::Transaction transaction(db);
            db.exec("CREATE TABLE ledger (id INTEGER PRIMARY KEY, sale_id TEXT, sku TEXT, name TEXT, quantity INTEGER, "
                    "price REAL, created_at TEXT)");
            db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1600000) "
                    "INSERT INTO ledger (sale_id, sku, name, quantity, price, created_at) SELECT "
                    "lower(hex(randomblob(16))), printf('PRD-%06d', abs(random()) % 100000), "
                    "printf('Product %d %s', abs(random()) % 100000, substr('Blue Red Green Steel Oak Linen', 1 + i % 20, 10)), "
                    "1 + abs(random()) % 9, round((abs(random()) % 100000) / 100.0, 2), "
                    "printf('2025-%02d-%02d %02d:%02d:00', 1 + i % 12, 1 + i % 28, i % 24, i % 60) FROM n");
            transaction.commit();
        });
        fill.waitForFinished();
        repository = std::make_shared<BackupRepository>(database, std::make_shared<BackupLocalDatasource>(database), files);
    }
    QString live() const { return database->databasePath(); }
};

Shop& shop() {
    static Shop instance;
    return instance;
}

double seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<double> floorTimes, backupTimes;

// cp and gzip -6, as a person would back the file up by hand.
void BM_CopyAndGzipFloor(benchmark::State& state) {
    Shop& s = shop();
    const QString copy = s.dir.filePath(QStringLiteral("floor.db"));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QProcess::execute(QStringLiteral("cp"), {s.live(), copy});
        QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("gzip -6 -c '%1' > '%1.gz'").arg(copy)});
        floorTimes.push_back(seconds(timer));
        state.SetIterationTime(floorTimes.back());
        QFile::remove(copy);
        QFile::remove(copy + QStringLiteral(".gz"));
    }
    state.counters["MB"] = static_cast<double>(QFileInfo(s.live()).size()) / 1048576.0;
}
BENCHMARK(BM_CopyAndGzipFloor)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Each step of a backup on its own, for their shares.
void BM_BackupSteps(benchmark::State& state) {
    Shop& s = shop();
    const QString snapshot = s.dir.filePath(QStringLiteral("steps.db"));
    const QString packed = snapshot + QStringLiteral(".gz");
    double snap = 0, gzip = 0, check = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto copy = s.database->run([snapshot](SQLite::Database& db) {
            SQLite::Database target(snapshot.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            SQLite::Backup(target, db).executeStep(-1);
        });
        copy.waitForFinished();
        snap += seconds(timer);
        timer.restart();
        s.files->compressFile(snapshot, packed);
        gzip += seconds(timer);
        timer.restart();
        benchmark::DoNotOptimize(s.files->validateDatabaseFile(packed, true).isValid());
        check += seconds(timer);
        state.SetIterationTime(snap + gzip + check);
        QFile::remove(snapshot);
        QFile::remove(packed);
    }
    const double total = snap + gzip + check;
    state.counters["snapshot%"] = 100 * snap / total;
    state.counters["gzip%"] = 100 * gzip / total;
    state.counters["validate%"] = 100 * check / total;
}
BENCHMARK(BM_BackupSteps)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_CreateCompressedBackup(benchmark::State& state) {
    Shop& s = shop();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto result = runToEnd(
            s.repository->createBackup({}, true, BackupRetentionPolicy::keepLast5, BackupType::manual));
        backupTimes.push_back(seconds(timer));
        state.SetIterationTime(backupTimes.back());
        if (result.isFailure()) state.SkipWithError(result.error().message.toStdString().c_str());
        QThread::msleep(1000);  // one backup name per second
    }
    if (!floorTimes.empty())
        state.counters["x_cp_gzip"] = median(backupTimes) / median(floorTimes);
}
BENCHMARK(BM_CreateCompressedBackup)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    keepFreedMemoryForReuse();  // as the application does
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
