// The dashboard on the demo shop (100,000 products, two years of trading), each figure beside
// its floor in the same run, the two alternating: the very statements, bound values and rows
// the application's connection ran (recorded in an untimed round), replayed through the
// SQLite C API on a connection of its own, its statements cached where the
// application's statement cache holds them.
//  - BM_DashboardAtStart: a new process opens the file and loads the dashboard, as a start
//    does; its floor is a new process that replays that, opening included. Each starts with
//    the file's pages dropped from the system's cache, as the first load after a boot does.
//  - BM_LoadDashboard: a load again in a running process, the floor's connection as warm.
//  - BM_QueryShares: each query's share of the load.
// Each prints the peak resident memory of its processes. The run pins itself to one
// processor (AMBREL_BENCH_CPU chooses which).
#include "bench_floor.h"
#include "core/database/database_service.h"
#include "core/utils/stored_time.h"
#include "features/dashboard/data/datasources/dashboard_datasource.h"
#include "features/dashboard/data/datasources/dashboard_queries.h"
#include "features/dashboard/data/repositories/dashboard_repository.h"
#include "features/dashboard/presentation/cubit/dashboard_cubit.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <SQLiteCpp/Database.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kProducts = 100000;

// Blocks without spinning, so the database worker has the processor to itself.
template <typename T>
T await(QFuture<T> future) {
    future.waitForFinished();
    return future.result();
}

double peakMiB(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss / 1024.0;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// AMBREL_DASHBOARD_DB names the demo file (brought to the current schema first); else one is
// written in the temporary folder.
const QString& databasePath() {
    static const QString path =
        BenchFloor::historyDatabase("AMBREL_DASHBOARD_DB", QStringLiteral("dashboard_demo"), kProducts);
    return path;
}

// From the first loading state to the loaded one, as the page sees it.
double loadSeconds(const std::shared_ptr<dashboard::DashboardRepository>& repository, qsizetype* lowStock = nullptr) {
    dashboard::DashboardCubit cubit(repository);
    QElapsedTimer timer;
    timer.start();
    cubit.loadDashboard();
    while (cubit.state().isLoading) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (lowStock) *lowStock = cubit.state().lowStockProducts.size();
    return seconds;
}

// ---- a new process ------------------------------------------------------------------------

// "--at-start <file>": prints the milliseconds from opening the file to the dashboard's data,
// and the process's peak memory.
int atStartChild(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    auto service = std::make_shared<DatabaseService>();
    QCoro::waitFor(service->openFile(path));
    const double opened = timer.nsecsElapsed() / 1e6;
    auto repository =
        std::make_shared<dashboard::DashboardRepository>(std::make_shared<dashboard::DashboardDatasource>(service));
    loadSeconds(repository);
    const double ms = timer.nsecsElapsed() / 1e6;
    // Where a start's time goes, for a person running this child by hand.
    std::fprintf(stderr, "open %.1f ms, the dashboard %.1f ms\n", opened, ms - opened);
    QCoro::waitFor(service->close());
    BenchFloor::printChildFigures(ms);
    return 0;
}

void BM_DashboardAtStart(benchmark::State& state) {
    for (auto _ : state) {
        const BenchFloor::FirstVisit visit =
            BenchFloor::firstVisit(databasePath(), {QStringLiteral("--at-start"), databasePath()}, 9);
        state.SetIterationTime(visit.appMs / 1e3);
        state.counters["app_ms"] = visit.appMs;
        state.counters["floor_ms"] = visit.floorMs;
        state.counters["x_floor"] = visit.ratio();
        state.counters["app_peak_MiB"] = visit.appPeakMiB;
        state.counters["floor_peak_MiB"] = visit.floorPeakMiB;
        state.counters["statements"] = visit.statements;
        state.counters["cache_dropped"] = visit.cacheDropped;
    }
}
BENCHMARK(BM_DashboardAtStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- a running process ----------------------------------------------------------------------

struct Shop {
    std::shared_ptr<DatabaseService> service = std::make_shared<DatabaseService>();
    std::unique_ptr<BenchFloor::Replay> floor;
};

Shop* g_shop = nullptr;

Shop& shop() {
    if (!g_shop) {
        g_shop = new Shop;
        QCoro::waitFor(g_shop->service->openFile(databasePath()));
        g_shop->floor = std::make_unique<BenchFloor::Replay>(databasePath(), BenchFloor::openingScript(databasePath()));
    }
    return *g_shop;
}

void BM_LoadDashboard(benchmark::State& state) {
    Shop& s = shop();
    auto repository =
        std::make_shared<dashboard::DashboardRepository>(std::make_shared<dashboard::DashboardDatasource>(s.service));
    // Both caches hold the pages and the statements before the first timed round.
    loadSeconds(repository);
    BenchFloor::Script script;
    {
        BenchFloor::Recording recording;
        loadSeconds(repository);
        script = recording.stop();
    }
    s.floor->run(script);
    const auto floorSeconds = [&] {
        QElapsedTimer timer;
        timer.start();
        s.floor->run(script);
        return timer.nsecsElapsed() / 1e9;
    };
    std::vector<double> times, floors, ratios;
    qsizetype lowStock = 0;
    int round = 0;
    for (auto _ : state) {
        double seconds = 0, floor = 0;
        if (round++ % 2 == 0) {
            seconds = loadSeconds(repository, &lowStock);
            floor = floorSeconds();
        } else {
            floor = floorSeconds();
            seconds = loadSeconds(repository, &lowStock);
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds);
        floors.push_back(floor);
        if (floor > 0) ratios.push_back(seconds / floor);
    }
    state.counters["app_ms"] = median(times) * 1e3;
    state.counters["floor_ms"] = median(floors) * 1e3;
    state.counters["x_floor"] = median(ratios);
    state.counters["low_stock_rows"] = double(lowStock);
    state.counters["statements"] = static_cast<double>(script.size());
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_LoadDashboard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// Each query of the load on its own, as the data source runs it on the database worker:
// its share of their sum in percent, its time, and its floor.
void BM_QueryShares(benchmark::State& state) {
    using namespace dashboard::DashboardQueries;
    Shop& s = shop();
    const QDate today = QDate::currentDate();
    const std::vector<std::function<void(SQLite::Database&)>> queries{
        [today](SQLite::Database& db) { benchmark::DoNotOptimize(weekFigures(db, today)); },
        [](SQLite::Database& db) { benchmark::DoNotOptimize(catalogueFigures(db)); },
        [](SQLite::Database& db) { benchmark::DoNotOptimize(categoryCount(db)); },
        [](SQLite::Database& db) { benchmark::DoNotOptimize(topSellingProducts(db)); },
        [](SQLite::Database& db) { benchmark::DoNotOptimize(lowStockProducts(db)); },
        [](SQLite::Database& db) { benchmark::DoNotOptimize(recentSales(db)); },
        [](SQLite::Database& db) { benchmark::DoNotOptimize(recentStockEntries(db)); }};
    const auto& statements = dashboard::DashboardQueries::statements();
    std::vector<std::vector<double>> samples(queries.size());
    for (auto _ : state) {
        double total = 0;
        for (std::size_t i = 0; i < queries.size(); ++i) {
            const auto query = queries[i];
            const double seconds = await(s.service->run([query](SQLite::Database& db) {
                QElapsedTimer timer;
                timer.start();
                query(db);
                return timer.nsecsElapsed() / 1e9;
            }));
            samples[i].push_back(seconds);
            total += seconds;
        }
        state.SetIterationTime(total);
    }
    double sum = 0;
    std::vector<double> medians;
    for (const auto& sample : samples) sum += medians.emplace_back(median(sample));
    for (std::size_t i = 0; i < medians.size(); ++i) {
        const std::string name =
            QString::fromLatin1(statements[i].name).replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
        state.counters["pct_" + name] = sum > 0 ? medians[i] / sum * 100 : 0;
        state.counters["ms_" + name] = medians[i] * 1e3;
    }
}
BENCHMARK(BM_QueryShares)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    takeSystemTimeZoneOnce();  // as the application starts
    // Opening a database writes a diagnostics line; keep it out of the user's own log.
    if (qEnvironmentVariableIsEmpty("AMBREL_DEBUG_LOG"))
        qputenv("AMBREL_DEBUG_LOG",
                QFile::encodeName(QDir::temp().filePath(QStringLiteral("ambrel_dashboard_bench_log.txt"))));
    if (const int code = BenchFloor::replayChildMain(argc, argv); code >= 0) return code;
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--at-start") == 0) return atStartChild(QString::fromLocal8Bit(argv[2]));
    BenchFloor::pinToOneProcessor();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("peak memory of this process: %.1f MiB\n", peakMiB());
    if (g_shop) {
        QCoro::waitFor(g_shop->service->close());
        g_shop->floor.reset();
        delete g_shop;
    }
    return 0;
}
