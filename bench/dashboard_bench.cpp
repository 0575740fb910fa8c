// Loading the dashboard to its loaded state on a large shop's database (100,000 products,
// two years of sales with about 1,000,000 lines, stock receipts), against the same
// statements stepped through the SQLite C API on the same file; then each statement's
// share of the load.
#include "core/database/database_service.h"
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
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kProducts = 100000;
constexpr int kSaleLines = 1000000;
constexpr int kDays = 730;

template <typename T>
T await(QFuture<T> future) {
    while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return future.result();
}

void runTask(QCoro::Task<> task) {
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        co_await std::move(task);
        done = true;
    };
    runner();
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "seeding failed: %s\n", error ? error : "?");
        sqlite3_free(error);
        std::abort();
    }
}

std::string stamp(QDate day, int secondOfDay) {
    return QDateTime(day, QTime(0, 0).addSecs(secondOfDay)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

// Two years of counter sales (one to five lines, most of them completed), suppliers and
// stock receipts, oldest first as a shop writes them; a few products below their minimum.
void seedHistory(const std::string& path, QDate today) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    exec(db, "PRAGMA foreign_keys = OFF");
    exec(db, "BEGIN");
    struct Product {
        std::string id;
        double cost, price;
    };
    std::vector<Product> products;
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, cost_price, selling_price FROM products", -1, &read, nullptr);
    while (sqlite3_step(read) == SQLITE_ROW) {
        products.push_back({reinterpret_cast<const char*>(sqlite3_column_text(read, 0)), sqlite3_column_double(read, 1),
                            sqlite3_column_double(read, 2)});
    }
    sqlite3_finalize(read);

    std::mt19937 random(20261214);
    // Popular products sell far more often than the long tail.
    std::vector<double> weights(products.size());
    for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = 1.0 / double(i % 5000 + 1);
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());

    sqlite3_stmt* sale = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO sales (id, total_items, total_quantity, subtotal, discount_amount, tax_enabled, "
                       "tax_percentage, tax_amount, total_amount, created_at, updated_at, payment_method, cashier_name, "
                       "status) VALUES (?, ?, ?, ?, ?, 1, 14, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &sale, nullptr);
    sqlite3_stmt* line = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, "
                       "cost_price_at_sale) VALUES (?, ?, ?, ?, ?, ?, ?)",
                       -1, &line, nullptr);
    const int sales = kSaleLines / 3;
    const char* methods[] = {"cash", "card", "mixed"};
    const char* cashiers[] = {"Mona", "Karim", "Admin"};
    int lines = 0;
    for (int s = 0; s < sales && lines < kSaleLines; ++s) {
        const int dayIndex = int((long long)s * kDays / sales);
        const QDate day = today.addDays(dayIndex - kDays + 1);
        const std::string time = stamp(day, 8 * 3600 + int(random() % (13 * 3600)));
        const std::string id = "S-" + std::to_string(100000 + s);
        const int count = int(random() % 5) + 1;
        double subtotal = 0, quantity = 0;
        for (int k = 0; k < count && lines < kSaleLines; ++k, ++lines) {
            const Product& product = products[pick(random)];
            const int q = int(random() % 3) + 1;
            const std::string lineId = id + "-" + std::to_string(k);
            sqlite3_reset(line);
            sqlite3_bind_text(line, 1, lineId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 2, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 3, product.id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(line, 4, q);
            sqlite3_bind_double(line, 5, product.price);
            sqlite3_bind_double(line, 6, product.price * q);
            if (random() % 20 == 0) sqlite3_bind_null(line, 7);  // written before costs were kept
            else sqlite3_bind_double(line, 7, product.cost);
            sqlite3_step(line);
            subtotal += product.price * q;
            quantity += q;
        }
        const double discount = random() % 10 == 0 ? subtotal * 0.05 : 0;
        const double tax = (subtotal - discount) * 0.14;
        const unsigned roll = random() % 100;
        sqlite3_reset(sale);
        sqlite3_bind_text(sale, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(sale, 2, count);
        sqlite3_bind_double(sale, 3, quantity);
        sqlite3_bind_double(sale, 4, subtotal);
        sqlite3_bind_double(sale, 5, discount);
        sqlite3_bind_double(sale, 6, tax);
        sqlite3_bind_double(sale, 7, subtotal - discount + tax);
        sqlite3_bind_text(sale, 8, time.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(sale, 9, time.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(sale, 10, methods[random() % 3], -1, SQLITE_STATIC);
        sqlite3_bind_text(sale, 11, cashiers[random() % 3], -1, SQLITE_STATIC);
        sqlite3_bind_text(sale, 12, roll < 97 ? "completed" : roll < 99 ? "refunded" : "cancelled", -1, SQLITE_STATIC);
        sqlite3_step(sale);
    }
    sqlite3_finalize(sale);
    sqlite3_finalize(line);

    for (int i = 0; i < 60; ++i) {
        exec(db, ("INSERT INTO suppliers (id, company_name) VALUES ('SUP-" + std::to_string(i) + "', 'Supplier " +
                  std::to_string(i) + "')").c_str());
    }
    sqlite3_stmt* entry = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO stock_entries (id, supplier_id, total_items, total_quantity, total_cost, created_at, "
                       "receipt_date, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &entry, nullptr);
    sqlite3_stmt* item = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO stock_entry_items (id, stock_entry_id, product_id, quantity, cost_price, total) "
                       "VALUES (?, ?, ?, ?, ?, ?)",
                       -1, &item, nullptr);
    for (int e = 0; e < 3000; ++e) {
        const std::string id = "REC-" + std::to_string(10000 + e);
        const std::string time = stamp(today.addDays(e * kDays / 3000 - kDays + 1), 9 * 3600);
        const int count = int(random() % 20) + 1;
        double total = 0;
        for (int k = 0; k < count; ++k) {
            const Product& product = products[random() % products.size()];
            const std::string itemId = id + "-" + std::to_string(k);
            sqlite3_reset(item);
            sqlite3_bind_text(item, 1, itemId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(item, 2, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(item, 3, product.id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(item, 4, 24);
            sqlite3_bind_double(item, 5, product.cost);
            sqlite3_bind_double(item, 6, product.cost * 24);
            sqlite3_step(item);
            total += product.cost * 24;
        }
        const std::string supplier = "SUP-" + std::to_string(random() % 60);
        sqlite3_reset(entry);
        sqlite3_bind_text(entry, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(entry, 2, supplier.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(entry, 3, count);
        sqlite3_bind_double(entry, 4, count * 24.0);
        sqlite3_bind_double(entry, 5, total);
        sqlite3_bind_text(entry, 6, time.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(entry, 7, time.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(entry, 8, time.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(entry);
    }
    sqlite3_finalize(entry);
    sqlite3_finalize(item);
    exec(db, "UPDATE products SET current_stock = abs(random() % 6), min_stock = 5 WHERE rowid % 40 = 0");
    exec(db, "COMMIT");
    exec(db, "ANALYZE");
    sqlite3_close(db);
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
            options.anchor = QDateTime::currentDateTime();
            runTask([](QString path, DemoDataOptions o) -> QCoro::Task<> {
                co_await writeDemoDatabase(path, o);
            }(s->path, options));
            seedHistory(s->path.toStdString(), QDate::currentDate());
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
        while (cubit.state().isLoading) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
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
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The database goes while the application still runs its worker's events.
    delete g_shop;
    return 0;
}
