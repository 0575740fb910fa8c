// The product list on the demo shop (two years of trading up to today), against a floor
// measured in the same run: the very statements the list's load ran on the application's
// connection (recorded as it ran them), through the SQLite C API on a connection of its own.
//   BM_ProductListLoad     a load through a new data access (so no list kept from before;
//                          the connection's pages are warm) at 10,000 and 100,000 products
//                          (300,000 when AMBREL_BENCH_DATA holds demo_300000.db), app and
//                          floor alternating which goes first; the ratio of the two medians
//                          is the figure to watch (target <= 1.3)
//   BM_ProductListRevisit  a later visit of the products page when nothing was written
//   BM_FirstLoadFreshProcess  opening the database and loading the list in a new process,
//                          beside a new process that opens the file and replays what the
//                          application's did, the two alternating, each after the file's
//                          pages were dropped from the system's cache; both print their peak
//   BM_SearchKeystroke     one search keystroke (filter, sort, page) over 100,000 products
// The run pins itself to one processor (AMBREL_BENCH_CPU chooses which).
#include "bench_floor.h"
#include "demo_data.h"

#include "core/database/database_service.h"
#include "core/utils/stored_time.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/presentation/cubit/product_cubit.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

QString databaseWith(int products) {
    static std::map<int, QString> made;
    auto it = made.find(products);
    if (it != made.end()) return it->second;
    const QByteArray variable = "AMBREL_PRODUCT_LIST_DB_" + QByteArray::number(products);
    const QString path =
        BenchFloor::historyDatabase(variable.constData(), QStringLiteral("ambrel_product_list"), products);
    return made.emplace(products, path).first->second;
}

// One open database per size, kept across benchmarks. Closed by main while the application
// object still exists: a database service needs it to wind down its worker.
std::map<int, std::shared_ptr<DatabaseService>>& openDatabases() {
    static std::map<int, std::shared_ptr<DatabaseService>> open;
    return open;
}

std::shared_ptr<DatabaseService> databaseServiceWith(int products) {
    auto& slot = openDatabases()[products];
    if (!slot) {
        slot = std::make_shared<DatabaseService>();
        QCoro::waitFor(slot->openFile(databaseWith(products)));
    }
    return slot;
}

std::shared_ptr<ProductLocalDatasource> newDatasource(std::shared_ptr<DatabaseService> database) {
    return std::make_shared<ProductLocalDatasource>(std::move(database));
}

double peakMiB() { return BenchFloor::ownPeakMiB(); }

using BenchFloor::median;

// Seconds from a new ProductCubit's getProducts to its first ProductSuccess, or a negative
// number when the list did not load. `shown` is the holder whose list the page showed
// before: as when a reload replaces the list on screen, it goes once the new list is
// there, inside the time, and the new holder takes its place.
double timeListLoad(const std::shared_ptr<ProductLocalDatasource>& datasource, int products,
                    std::unique_ptr<ProductCubit>& shown) {
    // Finished loads' watchers, which hold copies of their lists, go before the timing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QElapsedTimer timer;
    timer.start();
    auto cubit = std::make_unique<ProductCubit>(datasource);
    QCoro::waitFor(cubit->getProducts());
    shown = std::move(cubit);
    const auto* success = std::get_if<ProductSuccess>(&shown->state());
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!success || success->allProducts.size() != products) return -1;
    benchmark::DoNotOptimize(success->pagedProducts().size());
    return seconds;
}

double timeListLoad(const std::shared_ptr<ProductLocalDatasource>& datasource, int products) {
    std::unique_ptr<ProductCubit> shown;
    return timeListLoad(datasource, products, shown);
}

// Each round loads through a new data access (as the first visit after a start does) and
// replays the statements of such a load on the floor's connection, which of the two goes
// first alternating, so both medians come from runs made under the same machine load.
void BM_ProductListLoad(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    const auto database = databaseServiceWith(products);
    std::unique_ptr<ProductCubit> shown;
    BenchFloor::Script script;
    {
        timeListLoad(newDatasource(database), products, shown);  // the application's statements cached, as later
        const BenchFloor::Recording recording;
        if (timeListLoad(newDatasource(database), products, shown) < 0) {
            state.SkipWithError("the list did not load");
            return;
        }
        script = recording.script();
    }
    BenchFloor::Replay floor(databaseWith(products), BenchFloor::openingScript(databaseWith(products)));
    floor.run(script);  // its statements prepared and its pages read, as the application's are
    std::vector<double> loads, floors;
    int round = 0;
    for (auto _ : state) {
        double seconds = 0;
        double floorSeconds = 0;
        const auto timeFloor = [&] {
            QElapsedTimer timer;
            timer.start();
            floor.run(script);
            floorSeconds = timer.nsecsElapsed() / 1e9;
        };
        if (round++ % 2 == 1) timeFloor();
        seconds = timeListLoad(newDatasource(database), products, shown);
        if (round % 2 == 1) timeFloor();
        if (seconds < 0) {
            state.SkipWithError("the list did not load");
            break;
        }
        state.SetIterationTime(seconds);
        loads.push_back(seconds);
        floors.push_back(floorSeconds);
    }
    state.counters["median_ms"] = median(loads) * 1e3;
    state.counters["floor_median_ms"] = median(floors) * 1e3;
    state.counters["statements"] = static_cast<double>(script.size());
    if (!floors.empty()) state.counters["x_floor"] = median(loads) / median(floors);
}

// The products page asks for the list again while it still shows it (after a dialog);
// nothing was written in between.
void BM_ProductListRevisit(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    const auto datasource = newDatasource(databaseServiceWith(products));
    std::unique_ptr<ProductCubit> shown;
    if (timeListLoad(datasource, products, shown) < 0) {
        state.SkipWithError("the list did not load");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const double seconds = timeListLoad(datasource, products, shown);
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    state.counters["median_ms"] = median(times) * 1e3;
}

// ---- a first load in a new process ----

// Child mode "--fresh-load <file> <count>": prints the milliseconds from before opening the
// file until the list is ready, and the peak MiB.
int runFreshChild(const QString& path, int products) {
    QElapsedTimer timer;
    timer.start();
    auto database = std::make_shared<DatabaseService>();
    QCoro::waitFor(database->openFile(path));
    if (timeListLoad(newDatasource(database), products) < 0) return 2;
    BenchFloor::printChildFigures(timer.nsecsElapsed() / 1e6);
    return 0;
}

void BM_FirstLoadFreshProcess(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    const QString path = databaseWith(products);
    for (auto _ : state) {
        const BenchFloor::FirstVisit visit =
            BenchFloor::firstVisit(path, {QStringLiteral("--fresh-load"), path, QString::number(products)}, 7);
        state.SetIterationTime(visit.appMs / 1e3);
        state.counters["median_ms"] = visit.appMs;
        state.counters["floor_median_ms"] = visit.floorMs;
        state.counters["x_floor"] = visit.ratio();
        state.counters["peak_MiB"] = visit.appPeakMiB;
        state.counters["floor_peak_MiB"] = visit.floorPeakMiB;
        state.counters["statements"] = visit.statements;
        state.counters["cache_dropped"] = visit.cacheDropped;
    }
}

// A holder with the catalogue of this many products loaded; null (and the benchmark skipped)
// when it did not load.
std::unique_ptr<ProductCubit> loadedCubit(benchmark::State& state) {
    auto cubit = std::make_unique<ProductCubit>(newDatasource(databaseServiceWith(static_cast<int>(state.range(0)))));
    QCoro::waitFor(cubit->getProducts());
    if (std::holds_alternative<ProductSuccess>(cubit->state())) return cubit;
    state.SkipWithError("the list did not load");
    return nullptr;
}

void BM_SearchKeystroke(benchmark::State& state) {
    const auto loaded = loadedCubit(state);
    if (!loaded) return;
    ProductCubit& cubit = *loaded;

    // Someone typing "green tea", then deleting it again.
    QStringList keystrokes;
    const QString typed = QStringLiteral("green tea");
    for (int i = 1; i <= typed.size(); ++i) keystrokes << typed.left(i);
    for (int i = typed.size() - 1; i >= 0; --i) keystrokes << typed.left(i);

    // The first keystroke after a load also prepares the lower-cased search texts.
    QElapsedTimer first;
    first.start();
    cubit.searchProducts(keystrokes.first());
    state.counters["first_keystroke_ms"] = first.nsecsElapsed() / 1e6;

    std::vector<double> times;
    qsizetype next = 1;
    for (auto _ : state) {
        const QString& text = keystrokes[next++ % keystrokes.size()];
        QElapsedTimer timer;
        timer.start();
        cubit.searchProducts(text);
        const ProductList page = std::get<ProductSuccess>(cubit.state()).pagedProducts();
        benchmark::DoNotOptimize(page.size());
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    state.counters["median_ms"] = median(times) * 1e3;
}

// A product added from the form goes in front of the catalogue on the window's thread.
void BM_AddProduct(benchmark::State& state) {
    const auto loaded = loadedCubit(state);
    if (!loaded) return;
    ProductCubit& cubit = *loaded;
    ProductModel added = std::get<ProductSuccess>(cubit.state()).allProducts[0];
    std::vector<double> times;
    int n = 0;
    for (auto _ : state) {
        added.id = QStringLiteral("added-%1").arg(++n);
        QElapsedTimer timer;
        timer.start();
        cubit.updateProducts(added);
        const double seconds = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    state.counters["median_ms"] = median(times) * 1e3;
    state.counters["products"] = static_cast<double>(std::get<ProductSuccess>(cubit.state()).allProducts.size());
}

}  // namespace

int main(int argc, char** argv) {
    takeSystemTimeZoneOnce();  // as the application starts
    // Opening a database writes a diagnostics line; keep it out of the user's own log.
    if (qEnvironmentVariableIsEmpty("AMBREL_DEBUG_LOG"))
        qputenv("AMBREL_DEBUG_LOG", QFile::encodeName(workDir().filePath(QStringLiteral("debug.txt"))));
    if (const int code = BenchFloor::replayChildMain(argc, argv); code >= 0) return code;
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--fresh-load") == 0)
        return runFreshChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    BenchFloor::pinToOneProcessor();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::vector<long> sizes{10'000, 100'000};
    if (QFileInfo::exists(QDir(qEnvironmentVariable("AMBREL_BENCH_DATA")).filePath(QStringLiteral("demo_300000.db"))))
        sizes.push_back(300'000);
    const auto each = [&sizes](benchmark::internal::Benchmark* b) {
        for (const long size : sizes) b->Arg(size);
        return b;
    };
    try {
        benchmark::RegisterBenchmark("BM_AddProduct", BM_AddProduct)
            ->Arg(100000)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
        each(benchmark::RegisterBenchmark("BM_ProductListLoad", BM_ProductListLoad))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(15);
        benchmark::RegisterBenchmark("BM_ProductListRevisit", BM_ProductListRevisit)
            ->Arg(100000)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(50);
        each(benchmark::RegisterBenchmark("BM_FirstLoadFreshProcess", BM_FirstLoadFreshProcess))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark("BM_SearchKeystroke", BM_SearchKeystroke)
            ->Arg(100000)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(200);
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "product_list_bench failed: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    std::printf("peak memory of this process: %.1f MiB\n", peakMiB());
    openDatabases().clear();
    return 0;
}
