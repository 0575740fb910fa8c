// The products page at shop scale: opening it over 100,000 products that all have
// camera-sized pictures, and one search keystroke in its field until the window has
// repainted everything the keystroke changes: the new cards, then their characteristic
// chips and pictures as they arrive. The page shows 20 products at a time, so a
// keystroke rebuilds at most 20 cards whatever the catalogue's size.
#include "demo_data.h"

#include "core/admin_auth/admin_session_unlock_notifier.h"
#include "core/database/database_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/navigation/home_cubit.h"
#include "core/utils/heap_reuse.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/thumbnail_view.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/category/data/repositories/category_repository.h"
#include "features/characteristics/data/datasources/characteristics_local_datasource_impl.h"
#include "features/characteristics/data/repositories/characteristics_repository_impl.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/data/repositories/product_repository.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"
#include "features/product/presentation/products/cubit/product_cubit.h"
#include "features/product/presentation/products/product_screen.h"
#include "features/product/presentation/products/widgets/product_card.h"
#include "features/product/presentation/products/widgets/product_characteristic_chips.h"
#include "features/product/presentation/products/widgets/product_filter_bar.h"
#include "features/product/presentation/products/widgets/product_grid_card.h"
#include "features/product/presentation/products/widgets/product_list_view.h"
#include "features/unit/data/datasources/unit_local_datasource.h"
#include "features/unit/data/repositories/unit_repository.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kProducts = 100000;

QTemporaryDir& workDir() {
    static QTemporaryDir dir;
    return dir;
}

void drain(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 120000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

struct Page {
    std::shared_ptr<DatabaseService> database = std::make_shared<DatabaseService>();
    std::unique_ptr<QWidget> window;
    ProductScreen* screen = nullptr;
};

std::unique_ptr<Page>& page() {
    static std::unique_ptr<Page> open;
    return open;
}

void wireRegistry(const std::shared_ptr<DatabaseService>& database) {
    auto& sl = serviceLocator();
    sl.reset();
    auto products = std::make_shared<ProductRepository>(std::make_shared<ProductLocalDatasource>(database));
    auto characteristics =
        std::make_shared<CharacteristicsRepositoryImpl>(std::make_shared<CharacteristicsLocalDatasourceImpl>(database));
    sl.registerInstance<ProductRepository>(products);
    sl.registerInstance<CategoryRepository>(
        std::make_shared<CategoryRepository>(std::make_shared<CategoryLocalDatasource>(database)));
    sl.registerInstance<UnitRepository>(std::make_shared<UnitRepository>(std::make_shared<UnitLocalDatasource>(database)));
    sl.registerInstance<CharacteristicsRepository>(characteristics);
    sl.registerInstance<SaveProductWithCharacteristicsUseCase>(
        std::make_shared<SaveProductWithCharacteristicsUseCase>(products, characteristics));
    sl.registerInstance<AdminSessionUnlockNotifier>(std::make_shared<AdminSessionUnlockNotifier>());
}

bool pageLoaded(const Page& p) {
    return std::holds_alternative<ProductSuccess>(p.screen->productCubit()->state());
}

Page& openPage() {
    auto& slot = page();
    if (!slot) {
        slot = std::make_unique<Page>();
        const QString path = workDir().filePath(QStringLiteral("inventory.db"));
        DemoDataOptions options;
        options.productCount = kProducts;
        options.picturesFolder = workDir().filePath(QStringLiteral("Images"));
        QCoro::waitFor(writeDemoDatabase(path, options));
        QCoro::waitFor(slot->database->openFile(path));
        wireRegistry(slot->database);
    }
    return *slot;
}

void showPage(Page& p) {
    p.window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(p.window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    p.screen = new ProductScreen(std::make_shared<HomeCubit>(), p.window.get());
    layout->addWidget(p.screen);
    p.window->resize(1600, 900);
    p.window->show();
}

// Every shown card has its chips and its picture (or the decision that it has none).
bool cardsSettled(const Page& p) {
    for (auto* card : p.window->findChildren<ProductCard*>())
        if (card->isVisible() && !card->chips()->isLoaded()) return false;
    for (auto* card : p.window->findChildren<ProductGridCard*>())
        if (card->isVisible() && !card->chips()->isLoaded()) return false;
    for (auto* picture : p.window->findChildren<ThumbnailView*>())
        if (picture->isVisible() && !picture->isSettled()) return false;
    return true;
}

// Repaints until nothing the last change started is still on its way.
void repaintUntilSettled(const Page& p) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    p.window->repaint();
    while (!cardsSettled(p)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        p.window->repaint();
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// From mounting the page until its first page of products has painted.
void BM_ProductsPageOpen(benchmark::State& state) {
    Page& p = openPage();
    std::vector<double> times;
    for (auto _ : state) {
        p.window.reset();
        drain(50);
        QElapsedTimer timer;
        timer.start();
        showPage(p);
        if (!waitFor([&] { return pageLoaded(p); })) state.SkipWithError("the page did not load");
        repaintUntilSettled(p);
        const double seconds = timer.nsecsElapsed() / 1e9;
        times.push_back(seconds * 1000);
        state.SetIterationTime(seconds);
    }
    state.counters["median_ms"] = median(times);
}

// One key pressed in the search field: filter, sort and page the catalogue, rebuild the
// shown cards and repaint the window.
void BM_SearchKeystrokeToRepaint(benchmark::State& state) {
    Page& p = openPage();
    if (!p.window) showPage(p);
    waitFor([&] { return pageLoaded(p); });
    repaintUntilSettled(p);
    drain(200);
    QLineEdit* edit = p.screen->filterBar()->searchBar()->field()->lineEdit();
    edit->setFocus();
    // a word typed and erased again, so results change with every key
    const QList<QPair<int, QString>> keys{{Qt::Key_C, "c"}, {Qt::Key_O, "o"}, {Qt::Key_L, "l"},
                                          {Qt::Key_A, "a"}, {Qt::Key_Backspace, ""}, {Qt::Key_Backspace, ""},
                                          {Qt::Key_Backspace, ""}, {Qt::Key_Backspace, ""}};
    std::vector<double> times;
    int i = 0;
    for (auto _ : state) {
        const auto& [key, text] = keys[i++ % keys.size()];
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &release);
        // the cards first, then the chips' and pictures' own repaints as they land
        repaintUntilSettled(p);
        const double seconds = timer.nsecsElapsed() / 1e9;
        times.push_back(seconds * 1000);
        state.SetIterationTime(seconds);
        state.PauseTiming();
        drain(15);  // stale cards are deleted between keystrokes
        state.ResumeTiming();
    }
    state.counters["median_ms"] = median(times);
    state.counters["products"] = kProducts;
}

}  // namespace

BENCHMARK(BM_ProductsPageOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchKeystrokeToRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(80);

int main(int argc, char** argv) {
    keepFreedMemoryForReuse();  // as the application does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Opening a database writes a diagnostics line; keep it out of the user's own log.
    if (qEnvironmentVariableIsEmpty("AMBREL_DEBUG_LOG"))
        qputenv("AMBREL_DEBUG_LOG", QFile::encodeName(workDir().filePath(QStringLiteral("debug.txt"))));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (page()) page()->window.reset();
    drain(50);
    page().reset();
    serviceLocator().reset();
    return 0;
}
