// A compressed, validated backup of the demo shop's file beside its floor in the same run,
// the two alternating: the same file copied with `cp` and compressed with `pigz` at the thread
// count the backup compresses with (`pigz` must be installed), each after the file's pages were
// dropped from the system's cache. Prints the peak resident memory of the backup's process
// and of the floor's. The run pins itself to one processor (AMBREL_BENCH_CPU chooses which),
// so both compress with one thread.
#include "bench_floor.h"
#include "core/database/database_service.h"
#include "features/backup/data/datasources/backup_local_datasource.h"
#include "features/backup/data/repositories/backup_repository.h"
#include "features/backup/data/services/backup_file_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/Database.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kProducts = 100000;

double peakMiB(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss / 1024.0;
}

double seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e9; }

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The threads the backup compresses with, and so the floor's.
int threads() { return std::max(1, QThread::idealThreadCount()); }

struct Shop {
    QTemporaryDir dir;  // the backups and the floor's files
    std::shared_ptr<DatabaseService> database = std::make_shared<DatabaseService>();
    std::shared_ptr<BackupFileService> files = std::make_shared<BackupFileService>();
    std::shared_ptr<BackupRepository> repository;

    Shop() {
        // AMBREL_BACKUP_DB names the demo file (backed up, never changed); else one is written
        // in the temporary folder.
        const QString path = BenchFloor::historyDatabase("AMBREL_BACKUP_DB", QStringLiteral("backup_demo"), kProducts);
        QCoro::waitFor(database->openFile(path));
        repository = std::make_shared<BackupRepository>(database, std::make_shared<BackupLocalDatasource>(database),
                                                        files, dir.filePath(QStringLiteral("cache")));
    }
    QString live() const { return database->databasePath(); }
};

Shop& shop() {
    static Shop instance;
    return instance;
}

// cp, then pigz at the same thread count, as a person would back the file up by hand.
double floorSeconds(Shop& s) {
    BenchFloor::dropFromPageCache(s.live());
    const QString copy = s.dir.filePath(QStringLiteral("floor.db"));
    QElapsedTimer timer;
    timer.start();
    const int code = QProcess::execute(
        QStringLiteral("sh"),
        {QStringLiteral("-c"), QStringLiteral("cp '%1' '%2' && pigz -6 -p %3 -c '%2' > '%2.gz' && sync '%2.gz'")
                                   .arg(s.live(), copy)
                                   .arg(threads())});
    const double elapsed = seconds(timer);
    QFile::remove(copy);
    QFile::remove(copy + QStringLiteral(".gz"));
    if (code != 0) throw std::runtime_error("the floor failed: is pigz installed?");
    return elapsed;
}

template <typename T>
T runToEnd(QCoro::Task<T> task) {
    std::optional<T> result;
    auto runner = [&]() -> QCoro::Task<> { result.emplace(co_await std::move(task)); };
    runner();
    while (!result) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::move(*result);
}

double backupSeconds(Shop& s) {
    // One backup name per second.
    const QString now = BackupFileService::timestampStamp(QDateTime::currentDateTime());
    while (BackupFileService::timestampStamp(QDateTime::currentDateTime()) == now) QThread::msleep(20);
    BenchFloor::dropFromPageCache(s.live());
    QElapsedTimer timer;
    timer.start();
    const auto result = runToEnd(s.repository->createBackup(s.dir.filePath(QStringLiteral("backups")), true,
                                                            BackupRetentionPolicy::keepLast5, BackupType::manual));
    const double elapsed = seconds(timer);
    if (result.isFailure()) throw std::runtime_error(result.error().message.toStdString());
    return elapsed;
}

void BM_CreateCompressedBackup(benchmark::State& state) {
    Shop& s = shop();
    std::vector<double> app, floor, ratios;
    int round = 0;
    for (auto _ : state) {
        double a = 0, f = 0;
        if (round++ % 2 == 0) {
            a = backupSeconds(s);
            f = floorSeconds(s);
        } else {
            f = floorSeconds(s);
            a = backupSeconds(s);
        }
        state.SetIterationTime(a);
        app.push_back(a);
        floor.push_back(f);
        ratios.push_back(a / f);
    }
    state.counters["MiB"] = static_cast<double>(QFileInfo(s.live()).size()) / 1048576.0;
    state.counters["threads"] = threads();
    state.counters["app_s"] = median(app);
    state.counters["floor_s"] = median(floor);
    state.counters["x_cp_pigz"] = median(ratios);
    state.counters["app_peak_MiB"] = peakMiB(RUSAGE_SELF);
    state.counters["floor_peak_MiB"] = peakMiB(RUSAGE_CHILDREN);
}
BENCHMARK(BM_CreateCompressedBackup)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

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
        benchmark::DoNotOptimize(
            s.files->validateDatabaseFile(packed, true, s.dir.filePath(QStringLiteral("cache"))).isValid());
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

}  // namespace

int main(int argc, char** argv) {
    // Opening a database writes a diagnostics line; keep it out of the user's own log.
    if (qEnvironmentVariableIsEmpty("AMBREL_DEBUG_LOG"))
        qputenv("AMBREL_DEBUG_LOG",
                QFile::encodeName(QDir::temp().filePath(QStringLiteral("ambrel_backup_bench_log.txt"))));
    QCoreApplication app(argc, argv);
    BenchFloor::pinToOneProcessor();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak memory: this process %.1f MiB, the floor's processes %.1f MiB\n", peakMiB(RUSAGE_SELF),
                peakMiB(RUSAGE_CHILDREN));
    return 0;
}
