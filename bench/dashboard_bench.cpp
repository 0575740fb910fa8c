// Loading the dashboard to its loaded state on the demo database (100,000 products and
// two years of trading: 1,000,000 sale lines, stock receipts, adjustments), against the same
// statements stepped through the SQLite C API on the same file; then each statement's
// share of the load.
#include "core/database/database_service.h"
#include "core/utils/heap_reuse.h"
#include "demo_data.h"
#include "features/dashboard/data/datasource/dashboard_datasource.h"
#include "features/dashboard/data/datasource/dashboard_queries.h"
#include "features/dashboard/data/repository/dashboard_repository.h"
#include "features/dashboard/presentation/cubit/dashboard_cubit.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kProducts = 100000;
constexpr int kSaleLines = 1000000;

// Blocks without spinning, so the database worker has the processor to itself.
template <typename T>
T await(QFuture<T> future) {
    future.waitForFinished();
    return future.result();
}

void runTask(QCoro::Task<> task) {
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        co_await std::move(task);
        done = true;
    };
    runner();
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct Shop {
    QTemporaryDir dir;
    QString path;
    std::shared_ptr<DatabaseService> service;
};

Shop* g_shop = nullptr;

Shop& shop() {
    static Shop* instance = [] {
        auto* s = new Shop;
        // AMBREL_DASHBOARD_DB keeps the seeded file between runs (it is written when missing).
        const QString kept = qEnvironmentVariable("AMBREL_DASHBOARD_DB");
        s->path = kept.isEmpty() ? s->dir.filePath(QStringLiteral("inventory.db")) : kept;
        if (!QFileInfo::exists(s->path)) {
            DemoDataOptions options;
            options.productCount = kProducts;
            options.anchor = QDateTime::currentDateTime();  // the history runs up to today
            options.history = true;
            options.saleLines = kSaleLines;
            runTask([](QString path, DemoDataOptions o) -> QCoro::Task<> {
                co_await writeDemoDatabase(path, o);
            }(s->path, options));
        }
        s->service = std::make_shared<DatabaseService>();
        runTask([](std::shared_ptr<DatabaseService> service, QString path) -> QCoro::Task<> {
            co_await service->openFile(path);
        }(s->service, s->path));
        g_shop = s;
        return s;
    }();
    return *instance;
}

// The floor: every statement prepared, bound and stepped to its end through the C API,
// each column read once as its stored kind.
double rawStatementsSeconds(sqlite3* db, QDate today, std::vector<double>* each = nullptr) {
    const std::string first = Dashboard::DashboardQueries::dayText(today.addDays(-6)).toStdString();
    const std::string end = Dashboard::DashboardQueries::dayText(today.addDays(1)).toStdString();
    QElapsedTimer all;
    all.start();
    for (const auto& statement : Dashboard::DashboardQueries::statements()) {
        QElapsedTimer one;
        one.start();
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(db, statement.sql, -1, &query, nullptr);
        if (sqlite3_bind_parameter_count(query) == 2) {
            sqlite3_bind_text(query, 1, first.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(query, 2, end.c_str(), -1, SQLITE_TRANSIENT);
        }
        while (sqlite3_step(query) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(query); ++c) {
                switch (sqlite3_column_type(query, c)) {
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(query, c)); break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(query, c)); break;
                case SQLITE_NULL: break;
                default: benchmark::DoNotOptimize(sqlite3_column_text(query, c));
                }
            }
        }
        sqlite3_finalize(query);
        if (each) each->push_back(one.nsecsElapsed() / 1e9);
    }
    return all.nsecsElapsed() / 1e9;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// From the first loading state to the loaded one, as the page sees it.
void BM_LoadDashboard(benchmark::State& state) {
    Shop& s = shop();
    auto repository = std::make_shared<Dashboard::DashboardRepository>(
        std::make_shared<Dashboard::DashboardDatasource>(s.service));
    sqlite3* raw = nullptr;
    sqlite3_open_v2(s.path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::vector<double> times, ratios;
    qsizetype lowStock = 0;
    for (auto _ : state) {
        Dashboard::DashboardCubit cubit(repository);
        QElapsedTimer timer;
        timer.start();
        cubit.loadDashboard();
        while (cubit.state().isLoading) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double seconds = timer.nsecsElapsed() / 1e9;
        lowStock = cubit.state().lowStockProducts.size();
        const double floor = rawStatementsSeconds(raw, QDate::currentDate());
        state.SetIterationTime(seconds);
        times.push_back(seconds);
        if (floor > 0) ratios.push_back(seconds / floor);
    }
    sqlite3_close(raw);
    state.counters["median_ms"] = median(times) * 1e3;
    state.counters["x_raw_sqlite"] = median(ratios);
    state.counters["low_stock_rows"] = double(lowStock);
}
BENCHMARK(BM_LoadDashboard)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// Each query of the load on its own, as the data source runs it on the database worker:
// its share of their sum in percent, its time, and its floor through the C API.
void BM_QueryShares(benchmark::State& state) {
    using namespace Dashboard::DashboardQueries;
    Shop& s = shop();
    sqlite3* raw = nullptr;
    sqlite3_open_v2(s.path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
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
        rawStatementsSeconds(raw, today, &each);
        for (std::size_t i = 0; i < each.size(); ++i) floors[i].push_back(each[i]);
        state.SetIterationTime(total);
    }
    sqlite3_close(raw);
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
    keepFreedMemoryForReuse();  // as the application does
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The database goes while the application still runs its worker's events.
    delete g_shop;
    return 0;
}
