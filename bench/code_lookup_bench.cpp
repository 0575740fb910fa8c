// The counter's two lookups on the demo shop (bench/seed_demo_db: 100,000 products, each with
// its SKU and most with a barcode besides), each beside its floor, the same lookup through
// the SQLite C API on a connection opened as the application opens its file:
//   code       a scanner's Enter: the product whose barcode or SKU is the code, as the
//              counter's state holder finds it (PosCubit::findScannedCode) in the catalogue
//              it holds; floor: the product's row by the code through the two codes' unique
//              indexes, prepared once. Percentiles of single lookups of codes drawn from
//              the file. Target: p99 under 10 ms.
//   typeahead  a keystroke in the counter's search: the products whose folded name, SKU or
//              barcode holds the typed text (PosCubit::searchProducts); floor: the products
//              whose name or SKU holds it through the folded search index, as the reports
//              search names (ReportQueryHelpers::productTextSearch), every row read.
//              Product names typed a letter at a time, and Arabic words keyed with other
//              hamza forms. Target: p95 under 50 ms.
// App and floor strictly alternate, which goes first changing every lookup; the process is
// pinned to one processor.
//   AMBREL_CODE_LOOKUP_BENCH_DB  the demo file (default: BenchFloor::historyDatabase's)
//   AMBREL_BENCH_CPU             the processor to pin to
//   AMBREL_CODE_LOOKUPS          code lookups (default 20,000)
#include "bench_floor.h"

#include "core/database/database_service.h"
#include "core/database/search_fold_function.h"
#include "core/utils/search_fold.h"
#include "core/utils/stored_time.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/pos/presentation/cubit/pos_cubit.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/reports/data/datasources/report_query_helpers.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/repositories/settings_repository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kProducts = 100'000;

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = std::size_t(std::ceil(share * double(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

template <typename T>
T waited(QFuture<T> future) {
    future.waitForFinished();
    return future.result();
}

// The floor's connection: opened as the application opens its file, the fold installed as
// every connection that reads a search has it.
class FloorConnection {
public:
    explicit FloorConnection(const QString& path) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("the floor cannot open the file");
        sqlite3_busy_timeout(db_, 5000);
        SearchFoldFunction::install(db_);
    }
    ~FloorConnection() {
        for (auto& [text, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    FloorConnection(const FloorConnection&) = delete;
    FloorConnection& operator=(const FloorConnection&) = delete;

    // Binds the values, steps every row and reads every column; answers the rows and the
    // first row's first column.
    long long run(const QString& sql, const QVariantList& args, QByteArray* first = nullptr) {
        sqlite3_stmt*& statement = statements_[sql.toUtf8()];
        if (!statement && sqlite3_prepare_v3(db_, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &statement,
                                             nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("the floor cannot prepare: ") + sqlite3_errmsg(db_));
        std::vector<QByteArray> texts;
        texts.reserve(std::size_t(args.size()));
        for (int i = 0; i < args.size(); ++i) {
            texts.push_back(args[i].toString().toUtf8());
            sqlite3_bind_text(statement, i + 1, texts.back().constData(), int(texts.back().size()), SQLITE_STATIC);
        }
        long long rows = 0;
        double sink = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER: sink += double(sqlite3_column_int64(statement, c)); break;
                case SQLITE_FLOAT: sink += sqlite3_column_double(statement, c); break;
                case SQLITE_TEXT: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                    const int bytes = sqlite3_column_bytes(statement, c);
                    // Read as the application reads a text: into a string of its own.
                    const QString read = QString::fromUtf8(text, bytes);
                    sink += read.size();
                    if (first && rows == 0 && c == 0) *first = QByteArray(text, bytes);
                    break;
                }
                default: break;
                }
            }
            ++rows;
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        sink_ += sink;
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
    std::map<QByteArray, sqlite3_stmt*> statements_;
    double sink_ = 0;
};

// What the counter's product holds, by the code.
const QString kCodeLookup = QStringLiteral(
    "SELECT p.id, p.name, p.selling_price, p.cost_price, p.image_url, p.current_stock, p.sku, p.barcode, c.name "
    "FROM products p LEFT JOIN categories c ON c.id = p.category_id WHERE p.barcode = ?1 OR p.sku = ?1 LIMIT 1");

const QString kTypeAheadColumns = QStringLiteral(
    "SELECT p.id, p.name, p.selling_price, p.cost_price, p.image_url, p.current_stock, p.sku, p.barcode, c.name "
    "FROM products p LEFT JOIN categories c ON c.id = p.category_id WHERE ");

struct Figures {
    std::vector<double> app;
    std::vector<double> floor;
};

template <typename App, typename Floor>
void alternate(int index, App&& app, Floor&& floor, Figures& figures) {
    const auto timed = [](auto&& work, std::vector<double>& into) {
        QElapsedTimer timer;
        timer.start();
        work();
        into.push_back(double(timer.nsecsElapsed()) / 1e6);
    };
    if (index % 2) {
        timed(floor, figures.floor);
        timed(app, figures.app);
    } else {
        timed(app, figures.app);
        timed(floor, figures.floor);
    }
}

void print(const char* name, const Figures& figures, double share, double targetMs) {
    const double app = percentile(figures.app, share);
    const double floor = percentile(figures.floor, share);
    std::printf("%-10s %7zu  p50 %8.3f / %8.3f ms  p%.0f %8.3f / %8.3f ms  ratio %6.2f  max %8.3f / %8.3f ms  %s\n",
                name, figures.app.size(), percentile(figures.app, 0.5), percentile(figures.floor, 0.5), share * 100,
                app, floor, floor > 0 ? app / floor : 0, percentile(figures.app, 1.0), percentile(figures.floor, 1.0),
                app < targetMs ? "under target" : "OVER TARGET");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    takeSystemTimeZoneOnce();
    QCoreApplication app(argc, argv);
    BenchFloor::PrivateDebugLog log;
    try {
        BenchFloor::pinToOneProcessor();
        const QString path = BenchFloor::historyDatabase("AMBREL_CODE_LOOKUP_BENCH_DB",
                                                         QStringLiteral("ambrel_code_lookup_bench"), kProducts);
        auto service = std::make_shared<DatabaseService>();
        QCoro::waitFor(service->openFile(path));
        const bool indexed =
            waited(service->run([s = service.get()](SQLite::Database&) { return s->keptTotalsUsable(); }));

        // The catalogue as the counter holds it.
        ProductLocalDatasource catalogue(service);
        const auto loaded = waited(catalogue.getProducts());
        if (!loaded.isSuccess()) throw std::runtime_error(loaded.error().message.toStdString());
        std::vector<PosProductPtr> products;
        products.reserve(std::size_t(loaded.data().size()));
        for (const ProductModel& product : loaded.data())
            products.push_back(std::make_shared<const PosProduct>(PosProduct::fromProduct(product)));
        auto settings =
            std::make_shared<SettingsRepository>(std::make_shared<SettingsLocalDatasource>(service), nullptr, nullptr);
        PosCubit counter(std::make_shared<PosDatasource>(service), settings);
        counter.setProducts(products);

        struct Code {
            QString code;
            QString productId;
        };
        std::vector<Code> codes;
        std::size_t barcodes = 0;
        for (const PosProductPtr& product : products) {
            if (product->sku) codes.push_back({*product->sku, product->productId});
            if (product->barcode) {
                codes.push_back({*product->barcode, product->productId});
                ++barcodes;
            }
        }
        std::fprintf(stderr, "%zu products, %zu codes (%zu barcodes, the rest SKUs)%s\n", products.size(), codes.size(),
                     barcodes, indexed ? "" : "; the search index is not usable");

        FloorConnection floor(path);

        // ---- code lookups ----
        const int lookups = qEnvironmentVariableIsSet("AMBREL_CODE_LOOKUPS")
                                ? std::max(1, qEnvironmentVariableIntValue("AMBREL_CODE_LOOKUPS"))
                                : 20'000;
        std::mt19937 random(20261217);
        std::uniform_int_distribution<std::size_t> pick(0, codes.size() - 1);
        // Both warm: the floor's statement prepared, the counter's catalogue read once.
        for (int i = 0; i < 200; ++i) {
            const Code& code = codes[pick(random)];
            counter.findScannedCode(code.code);
            floor.run(kCodeLookup, {code.code});
        }
        Figures codeFigures;
        for (int i = 0; i < lookups; ++i) {
            const Code& code = codes[pick(random)];
            PosProductPtr found;
            QByteArray floorFound;
            alternate(
                i, [&] { found = counter.findScannedCode(code.code).product; },
                [&] { floor.run(kCodeLookup, {code.code}, &floorFound); }, codeFigures);
            if (!found || found->productId != code.productId || QString::fromUtf8(floorFound) != code.productId)
                throw std::runtime_error("a code was not found as its product: " + code.code.toStdString());
        }

        // ---- type-ahead ----
        QStringList typed;
        std::uniform_int_distribution<std::size_t> pickProduct(0, products.size() - 1);
        for (int n = 0; n < 30; ++n) typed << products[pickProduct(random)]->name.left(8);
        // Arabic names keyed with the other forms of their letters.
        typed << QStringLiteral("أحمد") << QStringLiteral("مكتبة") << QStringLiteral("إيمان") << QStringLiteral("شاى");
        Figures typeFigures;
        int keystroke = 0;
        int differing = 0;
        for (const QString& word : std::as_const(typed)) {
            for (qsizetype length = 1; length <= word.size(); ++length) {
                const QString text = word.left(length);
                if (text.trimmed().isEmpty() || text.endsWith(QLatin1Char(' '))) continue;
                const auto search = reports::ReportQueryHelpers::productTextSearch(text, indexed);
                if (!search) continue;
                const QString sql = kTypeAheadColumns + search->sql;
                long long floorRows = 0;
                alternate(
                    keystroke++, [&] { counter.searchProducts(text); },
                    [&] { floorRows = floor.run(sql, search->args); }, typeFigures);
                if (qsizetype(counter.state().filteredProducts->size()) != floorRows) ++differing;
            }
            counter.searchProducts(QString());
        }

        std::printf("\n%-10s %7s  (app / floor)\n", "lookup", "count");
        print("code", codeFigures, 0.99, 10);
        print("typeahead", typeFigures, 0.95, 50);
        if (differing)
            std::printf("typeahead: %d keystrokes found other products than the floor (a barcode holding the text)\n",
                        differing);
        std::printf("peak memory %.1f MiB\n", BenchFloor::ownPeakMiB());
        QCoro::waitFor(service->close());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "code_lookup_bench failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
