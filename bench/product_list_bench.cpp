// The product list at shop scale, against a floor measured in the same run: the list's own
// SELECT through the SQLite C API on the same file, in this process.
//   BM_ProductListLoad     a load through a new data access (so no list kept from before;
//                          the connection's pages are warm) at 10,000, 100,000 and 300,000
//                          products; each iteration also times the floor, and the ratio of
//                          the two medians is the figure to watch (target <= 1.3)
//   BM_ProductListRevisit  a later visit of the products page when nothing was written
//   BM_FirstLoadFreshProcess  opening the database and loading the list in a new process,
//                          beside a new process that opens the file and runs the floor, the
//                          two alternating; both print their peak memory
//   BM_SearchKeystroke     one search keystroke (filter, sort, page) over 100,000 products
// On a virtual machine whose processors run at different speeds, pin the run to two of them
// (taskset -c 2,3) so the load's two threads and the floor run on like processors.
#include "bench_floor.h"
#include "demo_data.h"

#include "core/database/database_service.h"
#include "core/utils/stored_time.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/data/repositories/product_repository.h"
#include "features/product/presentation/products/product_cubit.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The statement ProductLocalDatasource::getProducts runs.
const char* const kSelectProducts =
    "SELECT p.*, c.name AS category_name, u.name AS unit_name FROM products p "
    "LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN units u ON u.id = p.unit_id";

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

QString databaseWith(int products) {
    static std::map<int, QString> made;
    auto it = made.find(products);
    if (it != made.end()) return it->second;
    const QString path = workDir().filePath(QStringLiteral("inventory_%1.db").arg(products));
    DemoDataOptions options;
    options.productCount = products;
    QCoro::waitFor(writeDemoDatabase(path, options));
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

std::shared_ptr<ProductRepository> newRepository(std::shared_ptr<DatabaseService> database) {
    return std::make_shared<ProductRepository>(std::make_shared<ProductLocalDatasource>(std::move(database)));
}

double peakMiB() { return BenchFloor::ownPeakMiB(); }

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The floor's connection: the file opened through the C API with the connection settings
// the application uses, so the comparison is about the work above SQLite.
sqlite3* openRaw(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    const std::string settings = "PRAGMA foreign_keys = ON; PRAGMA temp_store = MEMORY; PRAGMA cache_size = -" +
                                 std::to_string(DatabaseService::kCacheKiB) + ";";
    sqlite3_exec(db, settings.c_str(), nullptr, nullptr, nullptr);
    return db;
}

// Runs the list's SELECT and reads every column of every row as the type it is stored
// in; answers the row count, or -1 on an error.
long long runFloorQuery(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, kSelectProducts, -1, &statement, nullptr) != SQLITE_OK) return -1;
    const int columns = sqlite3_column_count(statement);
    long long rows = 0;
    std::size_t bytes = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_TEXT:
                bytes += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)));
                break;
            case SQLITE_INTEGER:
                bytes += static_cast<std::size_t>(sqlite3_column_int64(statement, c) & 1);
                break;
            case SQLITE_FLOAT:
                bytes += sqlite3_column_double(statement, c) > 0 ? 1 : 0;
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(bytes);
    return step == SQLITE_DONE ? rows : -1;
}

// Seconds for the floor query on an open connection, or a negative number on an error.
double timeFloor(sqlite3* db, int products) {
    QElapsedTimer timer;
    timer.start();
    const long long rows = runFloorQuery(db);
    const double seconds = timer.nsecsElapsed() / 1e9;
    return rows == products ? seconds : -1;
}

// Seconds from a new ProductCubit's getProducts to its first ProductSuccess, or a negative
// number when the list did not load. `shown` is the holder whose list the page showed
// before: as when a reload replaces the list on screen, it goes once the new list is
// there, inside the time, and the new holder takes its place.
double timeListLoad(const std::shared_ptr<ProductRepository>& repository, int products,
                    std::unique_ptr<ProductCubit>& shown) {
    // Finished loads' watchers, which hold copies of their lists, go before the timing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QElapsedTimer timer;
    timer.start();
    auto cubit = std::make_unique<ProductCubit>(repository);
    QCoro::waitFor(cubit->getProducts());
    shown = std::move(cubit);
    const auto* success = std::get_if<ProductSuccess>(&shown->state());
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!success || success->allProducts.size() != products) return -1;
    benchmark::DoNotOptimize(success->pagedProducts().size());
    return seconds;
}

double timeListLoad(const std::shared_ptr<ProductRepository>& repository, int products) {
    std::unique_ptr<ProductCubit> shown;
    return timeListLoad(repository, products, shown);
}

// Each iteration loads through a new data access (as the first visit after a start does)
// and then runs the floor on its own connection, so both medians come from runs made under
// the same machine load.
void BM_ProductListLoad(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    const auto database = databaseServiceWith(products);
    sqlite3* raw = openRaw(databaseWith(products));
    if (!raw) {
        state.SkipWithError("the floor's connection did not open");
        return;
    }
    std::vector<double> loads, floors;
    std::unique_ptr<ProductCubit> shown;
    for (auto _ : state) {
        const double seconds = timeListLoad(newRepository(database), products, shown);
        if (seconds < 0) {
            state.SkipWithError("the list did not load");
            break;
        }
        state.SetIterationTime(seconds);
        loads.push_back(seconds);
        state.PauseTiming();
        const double floor = timeFloor(raw, products);
        state.ResumeTiming();
        if (floor < 0) {
            state.SkipWithError("the floor query failed");
            break;
        }
        floors.push_back(floor);
    }
    sqlite3_close(raw);
    state.counters["median_ms"] = median(loads) * 1e3;
    state.counters["floor_median_ms"] = median(floors) * 1e3;
    if (!floors.empty()) state.counters["x_floor"] = median(loads) / median(floors);
}

// The products page asks for the list again while it still shows it (after a dialog);
// nothing was written in between.
void BM_ProductListRevisit(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    const auto repository = newRepository(databaseServiceWith(products));
    std::unique_ptr<ProductCubit> shown;
    if (timeListLoad(repository, products, shown) < 0) {
        state.SkipWithError("the list did not load");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const double seconds = timeListLoad(repository, products, shown);
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    state.counters["median_ms"] = median(times) * 1e3;
}

// ---- a first load in a new process ----

// Child modes: "--fresh-load <file> <count>" and "--fresh-floor <file> <count>" print the
// milliseconds from before opening the file until the list is ready, and the peak MiB.
int runFreshChild(const char* mode, const QString& path, int products) {
    QElapsedTimer timer;
    timer.start();
    if (std::strcmp(mode, "--fresh-load") == 0) {
        auto database = std::make_shared<DatabaseService>();
        QCoro::waitFor(database->openFile(path));
        if (timeListLoad(newRepository(database), products) < 0) return 2;
    } else {
        sqlite3* raw = openRaw(path);
        if (!raw || runFloorQuery(raw) != products) return 2;
        sqlite3_close(raw);
    }
    std::printf("%.3f %.1f\n", timer.nsecsElapsed() / 1e6, peakMiB());
    return 0;
}

QString g_program;

struct ChildFigures {
    double ms = -1;
    double peak = -1;
};

// The milliseconds and peak MiB the child reports; negative figures when it failed.
ChildFigures runFresh(const char* mode, const QString& path, int products) {
    QProcess child;
    child.start(g_program, {QString::fromLatin1(mode), path, QString::number(products)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) return {};
    const QStringList figures =
        QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (figures.size() != 2) return {};
    return {figures[0].toDouble(), figures[1].toDouble()};
}

void BM_FirstLoadFreshProcess(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    const QString path = databaseWith(products);
    std::vector<double> loads, floors, peaks, floorPeaks;
    int round = 0;
    for (auto _ : state) {
        // alternating which goes first, so neither always finds the other's pages in the system's cache
        const bool floorFirst = round++ % 2 == 1;
        ChildFigures floor;
        if (floorFirst) floor = runFresh("--fresh-floor", path, products);
        const ChildFigures load = runFresh("--fresh-load", path, products);
        if (!floorFirst) floor = runFresh("--fresh-floor", path, products);
        if (load.ms < 0 || floor.ms < 0) {
            state.SkipWithError("a child process failed");
            break;
        }
        state.SetIterationTime(load.ms / 1e3);
        loads.push_back(load.ms);
        floors.push_back(floor.ms);
        peaks.push_back(load.peak);
        floorPeaks.push_back(floor.peak);
    }
    state.counters["median_ms"] = median(loads);
    state.counters["floor_median_ms"] = median(floors);
    if (!floors.empty()) state.counters["x_floor"] = median(loads) / median(floors);
    state.counters["peak_MiB"] = median(peaks);
    state.counters["floor_peak_MiB"] = median(floorPeaks);
}

// A holder with the catalogue of this many products loaded; null (and the benchmark skipped)
// when it did not load.
std::unique_ptr<ProductCubit> loadedCubit(benchmark::State& state) {
    auto cubit = std::make_unique<ProductCubit>(newRepository(databaseServiceWith(static_cast<int>(state.range(0)))));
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

BENCHMARK(BM_AddProduct)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ProductListLoad)->Arg(10000)->Arg(100000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_ProductListRevisit)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_FirstLoadFreshProcess)->Arg(10000)->Arg(100000)->Arg(300000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_SearchKeystroke)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char** argv) {
    takeSystemTimeZoneOnce();  // as the application starts
    // Opening a database writes a diagnostics line; keep it out of the user's own log.
    if (qEnvironmentVariableIsEmpty("AMBREL_DEBUG_LOG"))
        qputenv("AMBREL_DEBUG_LOG", QFile::encodeName(workDir().filePath(QStringLiteral("debug.txt"))));
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strncmp(argv[1], "--fresh-", 8) == 0)
        return runFreshChild(argv[1], QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    g_program = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    openDatabases().clear();
    return 0;
}
