// A scanner at the counter of a shop of 100,000 products: the counter's page as shipped
// (PosScreen in a shown window, its catalogue loaded from the file), each code typed as key
// presses through the window with its Return, timed from the first key until the product's
// line is painted in the cart. Percentiles over the scans, with where the time went: the
// keys and Return handed to the window, the line in the counter's state, the line painted.
// Target median under 30 ms, p99 under 80 ms (Release, a real window). The cart is emptied
// every twenty scans, as sales end.
//   AMBREL_SCAN_BENCH_DB  a demo file to use (default: one with the products alone, written
//                         to the temporary folder)
//   AMBREL_SCANS          scans (default 300)
// Runs on the display it finds (Xvfb with a window manager for a real window; offscreen
// without one).
#include "demo_data.h"

#include "core/database/database_service.h"
#include "core/utils/stored_time.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/pos/presentation/cubit/pos_cubit.h"
#include "features/pos/presentation/screens/pos_screen.h"
#include "features/pos/presentation/widgets/cart_panel.h"
#include "features/pos/presentation/widgets/pos_search_bar.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/repositories/settings_repository.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kProducts = 100'000;

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = std::size_t(std::ceil(share * double(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

// Notes when the cart's line of the awaited product is painted after the counter's state
// holds it, and how often the window was painted and how many widgets it painted meanwhile.
class LinePaints : public QObject {
public:
    std::function<bool()> stateHoldsLine;
    QString productId;
    QWidget* window = nullptr;
    bool painted = false;
    int windowPaints = 0;
    int widgetPaints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted && event->type() == QEvent::UpdateRequest && watched == window) ++windowPaints;
        if (!painted && event->type() == QEvent::Paint) ++widgetPaints;
        if (event->type() == QEvent::Paint && !painted && !productId.isEmpty())
            if (auto* row = qobject_cast<pos::CartItemRow*>(watched); row && row->productId() == productId)
                painted = stateHoldsLine && stateHoldsLine();
        return QObject::eventFilter(watched, event);
    }
};

template <typename Condition>
bool processUntil(Condition done, int withinMs = 120'000) {
    QDeadlineTimer deadline(withinMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    takeSystemTimeZoneOnce();
    QApplication app(argc, argv);
    try {
        QTemporaryDir folder;
        QString path = qEnvironmentVariable("AMBREL_SCAN_BENCH_DB");
        if (path.isEmpty()) {
            path = folder.filePath(QStringLiteral("inventory.db"));
            DemoDataOptions options;
            options.productCount = kProducts;
            QCoro::waitFor(writeDemoDatabase(path, options));
        }
        const int scans =
            qEnvironmentVariableIsSet("AMBREL_SCANS") ? qEnvironmentVariableIntValue("AMBREL_SCANS") : 300;

        auto service = std::make_shared<DatabaseService>();
        QCoro::waitFor(service->openFile(path));
        auto settings =
            std::make_shared<SettingsRepository>(std::make_shared<SettingsLocalDatasource>(service), nullptr, nullptr);
        QWidget window;
        window.resize(1366, 768);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* screen = new pos::PosScreen(std::make_shared<ProductLocalDatasource>(service),
                                          std::make_shared<PosDatasource>(service), settings, &window);
        layout->addWidget(screen);
        window.show();
        window.activateWindow();
        const auto cubit = screen->posCubit();
        if (!processUntil([&] {
                return cubit->state().allProducts && cubit->state().allProducts->size() >= std::size_t(kProducts) &&
                       screen->searchBar()->field()->hasFocus();
            }))
            throw std::runtime_error("the counter did not load its catalogue");

        // Codes of products with stock, in a fixed random order.
        std::vector<QString> codes;
        for (const PosProductPtr& product : *cubit->state().allProducts)
            if (product->barcode && !product->barcode->isEmpty() && product->currentStock.value_or(0) >= 25)
                codes.push_back(*product->barcode);
        if (codes.empty()) throw std::runtime_error("no product has a barcode and stock");
        std::shuffle(codes.begin(), codes.end(), std::mt19937(20250601));

        QWindow* handle = window.windowHandle();
        LinePaints paints;
        paints.window = &window;
        qApp->installEventFilter(&paints);
        std::vector<double> ms, keysMs, stateMs, windowPaints, widgetPaints;
        ms.reserve(std::size_t(scans));
        for (int i = 0; i < scans; ++i) {
            if (i % 20 == 0) {
                while (cubit->state().cart && !cubit->state().cart->items.empty())
                    QCoro::waitFor(cubit->removeItem(cubit->state().cart->items.front().product->productId));
                // The emptied cart painted before the next sale's first scan, as between customers.
                processUntil([] { return false; }, 50);
            }
            const QString& code = codes[std::size_t(i) % codes.size()];
            const double before = cubit->state().totalQuantity();
            const PosProductPtr product = cubit->findScannedCode(code).product;
            paints.productId = product ? product->productId : QString();
            paints.painted = false;
            paints.windowPaints = paints.widgetPaints = 0;
            paints.stateHoldsLine = [&] { return cubit->state().totalQuantity() > before; };
            QElapsedTimer clock;
            clock.start();
            for (const QChar c : code) QTest::keyClick(handle, c.toLatin1());
            QTest::keyClick(handle, Qt::Key_Return);
            keysMs.push_back(double(clock.nsecsElapsed()) / 1e6);
            if (!processUntil([&] { return cubit->state().totalQuantity() > before; }, 10'000))
                throw std::runtime_error("a scan did not reach the cart: " + code.toStdString());
            stateMs.push_back(double(clock.nsecsElapsed()) / 1e6);
            if (!processUntil([&] { return paints.painted; }, 10'000))
                throw std::runtime_error("a scan's line was not painted: " + code.toStdString());
            ms.push_back(double(clock.nsecsElapsed()) / 1e6);
            windowPaints.push_back(paints.windowPaints);
            widgetPaints.push_back(paints.widgetPaints);
        }
        qApp->removeEventFilter(&paints);
        std::printf("scan to its line painted in the cart, %d scans of %zu codes on %s: median %.2f ms, p95 %.2f ms, "
                    "p99 %.2f ms, max %.2f ms\n",
                    scans, codes.size(), qPrintable(QGuiApplication::platformName()), percentile(ms, 0.5),
                    percentile(ms, 0.95), percentile(ms, 0.99), percentile(ms, 1.0));
        std::printf("  keys and Return handed to the window: median %.2f ms, p99 %.2f ms\n", percentile(keysMs, 0.5),
                    percentile(keysMs, 0.99));
        std::printf("  the line in the counter's state: median %.2f ms, p99 %.2f ms\n", percentile(stateMs, 0.5),
                    percentile(stateMs, 0.99));
        std::printf("  paints of the window per scan until its line: median %.0f, p99 %.0f; widgets painted: median "
                    "%.0f, p99 %.0f\n",
                    percentile(windowPaints, 0.5), percentile(windowPaints, 0.99), percentile(widgetPaints, 0.5),
                    percentile(widgetPaints, 0.99));
        delete screen;
        QCoro::waitFor(service->close());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "scan_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
