// Completing a ten-line sale through the point of sale's data source, against the same
// writes in one transaction straight through the SQLite C API on the same file.
#include "bench_floor.h"
#include "core/database/database_service.h"
#include "core/utils/stored_time.h"
#include "features/pos/data/datasources/pos_datasource.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 10;

template <typename T>
T await(QFuture<T> future) {
    future.waitForFinished();
    return future.result();
}

void openDatabase(DatabaseService& service, const QString& path) {
    bool done = false;
    auto task = [&]() -> QCoro::Task<> {
        co_await service.openFile(path);
        done = true;
    };
    task();
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

QString uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

std::vector<std::shared_ptr<const PosProduct>> seedProducts(DatabaseService& service) {
    await(service.run([](SQLite::Database& db) {
        db.exec("INSERT INTO categories (id, name) VALUES (1, 'Groceries')");
        db.exec("INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc')");
        for (int i = 0; i < kLines; ++i) {
            db.exec("INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, "
                    "current_stock) VALUES ('product-" + std::to_string(i) + "', 'Product " + std::to_string(i) +
                    "', 'SKU-" + std::to_string(i) + "', 1, 1, 2.5, 3.75, 1000000000)");
        }
        return 0;
    }));
    std::vector<std::shared_ptr<const PosProduct>> products;
    for (int i = 0; i < kLines; ++i) {
        PosProduct p;
        p.productId = QStringLiteral("product-%1").arg(i);
        p.name = QStringLiteral("Product %1").arg(i);
        p.sellingPrice = 3.75;
        p.costPrice = 2.5;
        p.categoryName = QStringLiteral("Groceries");
        products.push_back(std::make_shared<const PosProduct>(std::move(p)));
    }
    return products;
}

CartModel makeCart(const std::vector<std::shared_ptr<const PosProduct>>& products) {
    CartModel cart;
    cart.id = uuid();
    cart.createdAt = QDateTime::currentDateTime();
    cart.updatedAt = cart.createdAt;
    double subtotal = 0;
    for (int i = 0; i < kLines; ++i) {
        cart.items.push_back(CartItemModel{uuid(), products[static_cast<std::size_t>(i)], QStringLiteral("Groceries"), i % 3 + 1});
        subtotal += 3.75 * (i % 3 + 1);
    }
    cart.totals = SaleCalculator::calculate(subtotal, true, 14);
    return cart;
}

// The floor: the same statements in one transaction, prepared and bound by hand.
class RawSaleWriter {
public:
    RawSaleWriter(const std::string& path, int synchronous) {
        sqlite3_open(path.c_str(), &db_);
        sqlite3_exec(db_, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, ("PRAGMA synchronous = " + std::to_string(synchronous)).c_str(), nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(db_, 5000);
    }
    ~RawSaleWriter() { sqlite3_close(db_); }

    bool write(const CartModel& cart) {
        sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* sale = nullptr;
        sqlite3_prepare_v2(db_,
                           "INSERT INTO sales (id, total_items, total_quantity, subtotal, discount_amount, tax_enabled, "
                           "tax_percentage, tax_amount, total_amount, note, created_at, updated_at, payment_method) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &sale, nullptr);
        const std::string id = cart.id.toStdString();
        const std::string created = cart.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
        sqlite3_bind_text(sale, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(sale, 2, cart.totalItems());
        sqlite3_bind_int64(sale, 3, cart.totalQuantity());
        sqlite3_bind_double(sale, 4, cart.totals.subtotal);
        sqlite3_bind_double(sale, 5, 0);
        sqlite3_bind_int(sale, 6, 1);
        sqlite3_bind_double(sale, 7, cart.totals.taxPercentage);
        sqlite3_bind_double(sale, 8, cart.totals.taxAmount);
        sqlite3_bind_double(sale, 9, cart.totals.totalAmount);
        sqlite3_bind_null(sale, 10);
        sqlite3_bind_text(sale, 11, created.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(sale, 12, created.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(sale, 13, "cash", -1, SQLITE_STATIC);
        bool ok = sqlite3_step(sale) == SQLITE_DONE;
        sqlite3_finalize(sale);

        sqlite3_stmt* line = nullptr;
        sqlite3_prepare_v2(db_,
                           "INSERT INTO sale_items (sale_id, id, product_id, selling_price, quantity, total, "
                           "cost_price_at_sale) VALUES (?, ?, ?, ?, ?, ?, ?)",
                           -1, &line, nullptr);
        for (const auto& item : cart.items) {
            const std::string lineId = item.id.toStdString();
            const std::string productId = item.product->productId.toStdString();
            sqlite3_reset(line);
            sqlite3_bind_text(line, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 2, lineId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(line, 3, productId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(line, 4, item.product->sellingPrice);
            sqlite3_bind_int(line, 5, item.quantity);
            sqlite3_bind_double(line, 6, item.product->sellingPrice * item.quantity);
            sqlite3_bind_double(line, 7, item.product->costPrice);
            ok = ok && sqlite3_step(line) == SQLITE_DONE;
        }
        sqlite3_finalize(line);

        sqlite3_stmt* stock = nullptr;
        sqlite3_prepare_v2(db_,
                           "UPDATE products SET current_stock = current_stock - ?, updated_at = CURRENT_TIMESTAMP "
                           "WHERE id = ?",
                           -1, &stock, nullptr);
        for (const auto& item : cart.items) {
            const std::string productId = item.product->productId.toStdString();
            sqlite3_reset(stock);
            sqlite3_bind_int(stock, 1, item.quantity);
            sqlite3_bind_text(stock, 2, productId.c_str(), -1, SQLITE_TRANSIENT);
            ok = ok && sqlite3_step(stock) == SQLITE_DONE;
        }
        sqlite3_finalize(stock);
        ok = ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return ok;
    }

private:
    sqlite3* db_ = nullptr;
};

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each iteration writes one sale each way, back to back, so both run under the same load.
void BM_CompleteTenLineSale(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inventory.db"));
    auto service = std::make_shared<DatabaseService>();
    openDatabase(*service, path);
    const auto products = seedProducts(*service);
    const int synchronous = await(service->run([](SQLite::Database& db) { return db.execAndGet("PRAGMA synchronous").getInt(); }));
    PosDatasource datasource(service);
    RawSaleWriter raw(path.toStdString(), synchronous);

    std::vector<double> times, ratios;
    for (auto _ : state) {
        const CartModel viaDatasource = makeCart(products);
        const CartModel viaRaw = makeCart(products);
        QElapsedTimer timer;
        timer.start();
        const auto result = await(datasource.completeSale(viaDatasource, PaymentMethod::cash));
        const double seconds = timer.nsecsElapsed() / 1e9;
        timer.restart();
        const bool rawOk = raw.write(viaRaw);
        const double floor = timer.nsecsElapsed() / 1e9;
        if (!result.isSuccess() || !rawOk) {
            state.SkipWithError("a sale was refused");
            break;
        }
        state.SetIterationTime(seconds);
        times.push_back(seconds);
        if (floor > 0) ratios.push_back(seconds / floor);
    }
    state.counters["median_ms"] = median(times) * 1e3;
    state.counters["x_raw_sqlite"] = median(ratios);
}
BENCHMARK(BM_CompleteTenLineSale)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
    takeSystemTimeZoneOnce();  // as the application starts
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("peak memory of this process: %.1f MiB\n", BenchFloor::ownPeakMiB());
    benchmark::Shutdown();
    return 0;
}
