// The product list at shop scale: loading it (repository read, then the list state's first
// success) at 10,000 and 100,000 products beside the sqlite3 shell running the same
// SELECT, and one search keystroke (filter, sort, page) over 100,000 products.
#include "demo_data.h"

#include "core/database/database_service.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/data/repositories/product_repository.h"
#include "features/product/presentation/products/cubit/product_cubit.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

// The statement ProductLocalDatasource::getProducts runs.
const char* const kSelectProducts =
    "SELECT p.*, c.name AS category_name, u.name AS unit_name FROM products p "
    "LEFT JOIN categories c ON c.id = p.category_id LEFT JOIN units u ON u.id = p.unit_id "
    "ORDER BY p.created_at DESC";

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

// One open database and its product data access per size, kept across benchmarks.
struct Catalog {
    std::shared_ptr<DatabaseService> database = std::make_shared<DatabaseService>();
    std::shared_ptr<ProductRepository> repository;
};

// Closed by main while the application object still exists: a database service needs it
// to wind down its worker.
std::map<int, std::unique_ptr<Catalog>>& openCatalogs() {
    static std::map<int, std::unique_ptr<Catalog>> open;
    return open;
}

Catalog& catalogWith(int products) {
    auto& slot = openCatalogs()[products];
    if (!slot) {
        slot = std::make_unique<Catalog>();
        QCoro::waitFor(slot->database->openFile(databaseWith(products)));
        slot->repository =
            std::make_shared<ProductRepository>(std::make_shared<ProductLocalDatasource>(slot->database));
    }
    return *slot;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Seconds the sqlite3 shell takes to run the list's SELECT with its output discarded,
// or a negative number when it could not run.
double timeShell(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.start(QStringLiteral("sqlite3"), {path, QString::fromLatin1(kSelectProducts)});
    if (!shell.waitForFinished(-1) || shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0) return -1;
    return timer.nsecsElapsed() / 1e9;
}

// Seconds from a new ProductCubit's getProducts to its first ProductSuccess, or a negative
// number when the list did not load.
double timeListLoad(Catalog& catalog, int products) {
    QElapsedTimer timer;
    timer.start();
    ProductCubit cubit(catalog.repository);
    QCoro::waitFor(cubit.getProducts());
    const auto* success = std::get_if<ProductSuccess>(&cubit.state());
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!success || success->allProducts.size() != products) return -1;
    benchmark::DoNotOptimize(success->pagedProducts().size());
    return seconds;
}

void BM_Sqlite3ShellSelect(benchmark::State& state) {
    const QString path = databaseWith(static_cast<int>(state.range(0)));
    std::vector<double> times;
    for (auto _ : state) {
        const double seconds = timeShell(path);
        if (seconds < 0) {
            state.SkipWithError("sqlite3 did not run");
            return;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds);
    }
    state.counters["median_ms"] = median(times) * 1e3;
}

// Each iteration also runs the shell right after the load (outside the timed part), so the
// ratio compares runs made under the same machine load.
void BM_ProductListLoad(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    Catalog& catalog = catalogWith(products);
    const QString path = databaseWith(products);
    std::vector<double> times, ratios;
    for (auto _ : state) {
        const double seconds = timeListLoad(catalog, products);
        if (seconds < 0) {
            state.SkipWithError("the list did not load");
            return;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds);
        state.PauseTiming();
        const double shell = timeShell(path);
        state.ResumeTiming();
        if (shell > 0) ratios.push_back(seconds / shell);
    }
    state.counters["median_ms"] = median(times) * 1e3;
    if (!ratios.empty()) state.counters["x_sqlite3"] = median(ratios);
}

void BM_SearchKeystroke(benchmark::State& state) {
    const int products = static_cast<int>(state.range(0));
    Catalog& catalog = catalogWith(products);
    ProductCubit cubit(catalog.repository);
    QCoro::waitFor(cubit.getProducts());
    if (!std::holds_alternative<ProductSuccess>(cubit.state())) {
        state.SkipWithError("the list did not load");
        return;
    }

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

}  // namespace

BENCHMARK(BM_Sqlite3ShellSelect)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ProductListLoad)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SearchKeystroke)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char** argv) {
    // Opening a database writes a diagnostics line; keep it out of the user's own log.
    if (qEnvironmentVariableIsEmpty("AMBREL_DEBUG_LOG"))
        qputenv("AMBREL_DEBUG_LOG", QFile::encodeName(workDir().filePath(QStringLiteral("debug.txt"))));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    openCatalogs().clear();
    return 0;
}
