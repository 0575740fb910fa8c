// The dashboard on the demo shop (100,000 products, two years of trading), each figure beside
// its floor in the same run, the two alternating: the same statements stepped through the
// SQLite C API on a connection with the application's own settings.
//  - BM_DashboardAtStart: a new process opens the file and loads the dashboard, as a start
//    does; its floor is a new process that opens a connection and runs the statements. Both
//    start with an empty page cache, as the first load after a start does.
//  - BM_LoadDashboard: a load again in a running process, the floor's connection as warm.
//  - BM_QueryShares: each statement's share of the load.
// Each prints the peak resident memory of its processes.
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
#include <QProcess>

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
    static const QString path = BenchFloor::historyDatabase("AMBREL_DASHBOARD_DB", QStringLiteral("dashboard_demo"), kProducts);
    return path;
}

// The floor: every statement prepared, bound and stepped to its end, each column read.
double floorSeconds(BenchFloor::Connection& connection, QDate today, std::vector<double>* each = nullptr) {
    const QVariantList week{Dashboard::DashboardQueries::dayText(today.addDays(-6)),
                            Dashboard::DashboardQueries::dayText(today.addDays(1))};
    QElapsedTimer all;
    all.start();
    for (const auto& statement : Dashboard::DashboardQueries::statements()) {
        QElapsedTimer one;
        one.start();
        const QString sql = QString::fromUtf8(statement.sql);
        connection.run(sql, sql.count(QLatin1Char('?')) == 2 ? week : QVariantList{});
        if (each) each->push_back(one.nsecsElapsed() / 1e9);
    }
    return all.nsecsElapsed() / 1e9;
}

// From the first loading state to the loaded one, as the page sees it.
double loadSeconds(const std::shared_ptr<Dashboard::DashboardRepository>& repository, qsizetype* lowStock = nullptr) {
    Dashboard::DashboardCubit cubit(repository);
    QElapsedTimer timer;
    timer.start();
    cubit.loadDashboard();
    while (cubit.state().isLoading) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (lowStock) *lowStock = cubit.state().lowStockProducts.size();
    return seconds;
}

// ---- a new process ------------------------------------------------------------------------

// "--at-start app|floor <file>": prints the milliseconds from opening the file to the
// dashboard's data, and the process's peak resident KiB.
int atStartChild(const char* which, const QString& path) {
    QElapsedTimer timer;
    timer.start();
    if (std::strcmp(which, "app") == 0) {
        auto service = std::make_shared<DatabaseService>();
        QCoro::waitFor(service->openFile(path));
        const double opened = timer.nsecsElapsed() / 1e6;
        auto repository = std::make_shared<Dashboard::DashboardRepository>(
            std::make_shared<Dashboard::DashboardDatasource>(service));
        loadSeconds(repository);
        const double ms = timer.nsecsElapsed() / 1e6;
        // Where a start's time goes, for a person running this child by hand.
        std::fprintf(stderr, "open %.1f ms, the dashboard %.1f ms\n", opened, ms - opened);
        QCoro::waitFor(service->close());
        std::printf("%.3f %ld\n", ms, long(BenchFloor::ownPeakMiB() * 1024));
    } else {
        BenchFloor::Connection connection(path);
        const double opened = timer.nsecsElapsed() / 1e6;
        std::vector<double> each;
        floorSeconds(connection, QDate::currentDate(), &each);
        std::printf("%.3f %ld\n", timer.nsecsElapsed() / 1e6, long(BenchFloor::ownPeakMiB() * 1024));
        std::fprintf(stderr, "open %.1f ms\n", opened);
        const auto& statements = Dashboard::DashboardQueries::statements();
        for (std::size_t i = 0; i < each.size(); ++i)
            std::fprintf(stderr, "%s %.1f ms\n", statements[i].name, each[i] * 1e3);
    }
    return 0;
}

struct ChildFigures {
    double ms = 0;
    double peakMiB = 0;
};

ChildFigures runChild(const char* which) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--at-start"), QString::fromLatin1(which), databasePath()});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        throw std::runtime_error("the start process failed: " + child.readAllStandardError().toStdString());
    const QStringList parts = QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (parts.size() != 2) throw std::runtime_error("the start process printed no figures");
    return {parts[0].toDouble(), parts[1].toDouble() / 1024.0};
}

void BM_DashboardAtStart(benchmark::State& state) {
    databasePath();
    std::vector<double> app, floor, ratios;
    double appPeak = 0, floorPeak = 0;
    int round = 0;
    for (auto _ : state) {
        ChildFigures a, f;
        if (round++ % 2 == 0) {
            a = runChild("app");
            f = runChild("floor");
        } else {
            f = runChild("floor");
            a = runChild("app");
        }
        state.SetIterationTime(a.ms / 1e3);
        app.push_back(a.ms);
        floor.push_back(f.ms);
        ratios.push_back(a.ms / f.ms);
        appPeak = std::max(appPeak, a.peakMiB);
        floorPeak = std::max(floorPeak, f.peakMiB);
    }
    state.counters["app_ms"] = median(app);
    state.counters["floor_ms"] = median(floor);
    state.counters["x_floor"] = median(ratios);
    state.counters["app_peak_MiB"] = appPeak;
    state.counters["floor_peak_MiB"] = floorPeak;
}
BENCHMARK(BM_DashboardAtStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// ---- a running process ----------------------------------------------------------------------

struct Shop {
    std::shared_ptr<DatabaseService> service = std::make_shared<DatabaseService>();
    std::unique_ptr<BenchFloor::Connection> floor;
};

Shop* g_shop = nullptr;

Shop& shop() {
    if (!g_shop) {
        g_shop = new Shop;
        QCoro::waitFor(g_shop->service->openFile(databasePath()));
        g_shop->floor = std::make_unique<BenchFloor::Connection>(databasePath());
    }
    return *g_shop;
}

void BM_LoadDashboard(benchmark::State& state) {
    Shop& s = shop();
    auto repository = std::make_shared<Dashboard::DashboardRepository>(
        std::make_shared<Dashboard::DashboardDatasource>(s.service));
    // Both caches hold the pages before the first timed round.
    loadSeconds(repository);
    floorSeconds(*s.floor, QDate::currentDate());
    std::vector<double> times, floors, ratios;
    qsizetype lowStock = 0;
    int round = 0;
    for (auto _ : state) {
        double seconds = 0, floor = 0;
        if (round++ % 2 == 0) {
            seconds = loadSeconds(repository, &lowStock);
            floor = floorSeconds(*s.floor, QDate::currentDate());
        } else {
            floor = floorSeconds(*s.floor, QDate::currentDate());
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
    state.counters["peak_MiB"] = peakMiB();
}
BENCHMARK(BM_LoadDashboard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// Each query of the load on its own, as the data source runs it on the database worker:
// its share of their sum in percent, its time, and its floor.
void BM_QueryShares(benchmark::State& state) {
    using namespace Dashboard::DashboardQueries;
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
    const auto& statements = Dashboard::DashboardQueries::statements();
    std::vector<std::vector<double>> samples(queries.size()), floors(queries.size());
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
        std::vector<double> each;
        floorSeconds(*s.floor, today, &each);
        for (std::size_t i = 0; i < each.size(); ++i) floors[i].push_back(each[i]);
        state.SetIterationTime(total);
    }
    double sum = 0;
    std::vector<double> medians;
    for (const auto& sample : samples) sum += medians.emplace_back(median(sample));
    for (std::size_t i = 0; i < medians.size(); ++i) {
        const std::string name = QString::fromLatin1(statements[i].name).replace(QLatin1Char(' '), QLatin1Char('_')).toStdString();
        state.counters["pct_" + name] = sum > 0 ? medians[i] / sum * 100 : 0;
        state.counters["ms_" + name] = medians[i] * 1e3;
        state.counters["floor_ms_" + name] = median(floors[i]) * 1e3;
    }
}
BENCHMARK(BM_QueryShares)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    takeSystemTimeZoneOnce();  // as the application starts
    // Opening a database writes a diagnostics line; keep it out of the user's own log.
    if (qEnvironmentVariableIsEmpty("AMBREL_DEBUG_LOG"))
        qputenv("AMBREL_DEBUG_LOG", QFile::encodeName(QDir::temp().filePath(QStringLiteral("ambrel_dashboard_bench_log.txt"))));
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--at-start") == 0)
        return atStartChild(argv[2], QString::fromLocal8Bit(argv[3]));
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
