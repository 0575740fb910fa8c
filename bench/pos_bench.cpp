// A ten-line checkout on the demo shop's long history (bench/seed_demo_db: 100,000 products,
// 1,000,000 sale lines), through what the counter calls (the point of sale's state holder,
// from completeSale until its answer is in), beside a floor: the very statements in one
// transaction through the SQLite C API on a connection with the application's settings,
// the statements kept prepared as the application keeps them. Both fire the same triggers,
// which live in the file. The floor is the checkout as it was before the till's outbox: the
// application's side also numbers the sale from the till, reads the sale back into its event,
// appends the event, writes the till's counters beside the file and in it; the floor numbers
// it from a counter in memory and does none of that, so the ratio is the outbox's whole cost
// and the application's own over that checkout.
//
// A third side is the application's checkout with its event left out
// (till_sync::setEventsWritten): the same state holder and statements on a copy of its own,
// without reading the sale back, building the event or appending it. app over it
// (x_without_event) is what the event costs a checkout.
//
// App and floor write the same carts (same ids, prices, quantities and times) to copies
// of the demo file made at the start of each entry, so the files grow alike; the three take
// turns, each order of them in turn. app_cpu_ms and floor_cpu_ms are the processor
// time each took (all threads): on a busy machine the application's side also waits for the
// processor at its hand-over to the database's worker and back, which app_ms holds. Before
// the timed rounds, one checkout each way is recorded (BenchFloor::Recording), and the run
// stops unless both ran the same statements with the same values, prepared alike.
//   checkout/synchronous:2   the application's settings (a synced commit)
//   checkout/synchronous:0   both without syncing, which leaves what the processor does
// With --where, the time spent inside each statement (its triggers included) is summed for
// both sides and printed after each entry.
//   AMBREL_POS_BENCH_DB  the demo file (default: one written to the temporary folder); each
//                        entry needs room for two copies of it there
// The run pins itself to one processor (AMBREL_BENCH_CPU names which), app and floor alike.
#include "bench_floor.h"

#include "core/database/database_service.h"
#include "core/database/search_fold_function.h"
#include "core/sync/events_written.h"
#include "core/sync/till_write.h"
#include "core/utils/stored_time.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/pos/presentation/cubit/pos_cubit.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/repositories/settings_repository.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kProducts = 100'000;
constexpr int kLines = 10;
constexpr int kRounds = 200;
const QString kCashier = QStringLiteral("Admin");

bool gWhere = false;

QString sourceFile() {
    static const QString path =
        BenchFloor::historyDatabase("AMBREL_POS_BENCH_DB", QStringLiteral("pos_bench_demo"), kProducts);
    return path;
}

// ---- what each side ran ----------------------------------------------------------------------

// With --where, the time each statement of a connection spent, its triggers included.
struct Trace {
    std::atomic<bool> timing = false;                     // profiles only the checkouts, not the cart's filling
    std::map<std::string, std::pair<double, int>> spent;  // SQL -> (ms, runs)

    static int callback(unsigned type, void* self, void* p, void* x) {
        auto* trace = static_cast<Trace*>(self);
        auto* statement = static_cast<sqlite3_stmt*>(p);
        const char* sql = sqlite3_sql(statement);
        if (type == SQLITE_TRACE_PROFILE && trace->timing) {
            auto& [ms, runs] = trace->spent[sql ? sql : ""];
            ms += static_cast<double>(*static_cast<sqlite3_int64*>(x)) / 1e6;
            ++runs;
        }
        return 0;
    }
    void install(sqlite3* db) {
        const unsigned mask = gWhere ? SQLITE_TRACE_PROFILE : 0u;
        sqlite3_trace_v2(db, mask, mask ? &Trace::callback : nullptr, this);
    }
    void print(const char* side, int sales) const {
        double all = 0;
        for (const auto& [sql, entry] : spent) all += entry.first;
        std::printf("  %s: %.3f ms a sale inside statements\n", side, all / sales);
        for (const auto& [sql, entry] : spent)
            std::printf("    %8.3f ms  %5.1f runs  %.90s\n", entry.first / sales, double(entry.second) / sales,
                        sql.c_str());
    }
};

// ---- the floor -------------------------------------------------------------------------------

// The sale writer's statements, as the application's connection runs them (checked against
// a recording of that connection before the timed rounds).
const char* const kInsertSale =
    "INSERT INTO sales (id, total_items, total_quantity, subtotal, discount_amount, tax_enabled, tax_percentage, "
    "tax_amount, total_amount, note, created_at, updated_at, payment_method, cashier_name, number, till_id) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* const kInsertSaleItem =
    "INSERT INTO sale_items (sale_id, id, product_id, selling_price, quantity, total, cost_price_at_sale) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)";
const char* const kInsertSalePayment =
    "INSERT INTO sale_payments (id, sale_id, method, amount, tendered) VALUES (?, ?, ?, ?, ?)";
const char* const kUpdateProductStock =
    "UPDATE products SET current_stock = current_stock - ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?";

class Floor {
public:
    Floor(const QString& path, int synchronous) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the floor's connection");
        sqlite3_busy_timeout(db_, DatabaseService::kBusyTimeoutMs);
        SearchFoldFunction::install(db_);
        exec("PRAGMA foreign_keys = ON");
        exec("PRAGMA temp_store = MEMORY");
        exec(("PRAGMA cache_size = -" + std::to_string(DatabaseService::kCacheKiB)).c_str());
        exec(("PRAGMA synchronous = " + std::to_string(synchronous)).c_str());
        sale_ = prepare(kInsertSale);
        line_ = prepare(kInsertSaleItem);
        payment_ = prepare(kInsertSalePayment);
        stock_ = prepare(kUpdateProductStock);
        sqlite3_stmt* till = prepare("SELECT till_code, till_id, next_sale_number FROM till");
        if (sqlite3_step(till) != SQLITE_ROW) throw std::runtime_error("the floor's file has no till");
        tillCode_ = reinterpret_cast<const char*>(sqlite3_column_text(till, 0));
        tillId_ = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(till, 1)));
        nextNumber_ = sqlite3_column_int64(till, 2);
        sqlite3_finalize(till);
    }
    ~Floor() {
        for (sqlite3_stmt* statement : {sale_, line_, payment_, stock_}) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    sqlite3* handle() const { return db_; }

    void write(const CartModel& cart, const SalePayment& payment, const QString& cashier) {
        exec("BEGIN");
        const QByteArray id = cart.id.toUtf8();
        const QByteArray created = storedLocalTime(cart.createdAt).toUtf8();
        const QByteArray updated = storedLocalTime(cart.updatedAt.value_or(cart.createdAt)).toUtf8();
        const QByteArray method = PaymentMethods::name(payment.method).toUtf8();
        const QByteArray seller = cashier.toUtf8();
        text(sale_, 1, id);
        sqlite3_bind_int64(sale_, 2, cart.totalItems());
        sqlite3_bind_double(sale_, 3, cart.totalQuantity());
        sqlite3_bind_double(sale_, 4, cart.totals.subtotal);
        sqlite3_bind_double(sale_, 5, cart.totals.discountAmount);
        sqlite3_bind_int64(sale_, 6, cart.totals.taxEnabled ? 1 : 0);
        sqlite3_bind_double(sale_, 7, cart.totals.taxPercentage);
        sqlite3_bind_double(sale_, 8, cart.totals.taxAmount);
        sqlite3_bind_double(sale_, 9, cart.totals.totalAmount);
        sqlite3_bind_null(sale_, 10);
        text(sale_, 11, created);
        text(sale_, 12, updated);
        text(sale_, 13, method);
        text(sale_, 14, seller);
        const QByteArray number = QByteArray::fromStdString(till_sync::TillWrite::format(tillCode_, nextNumber_++));
        text(sale_, 15, number);
        text(sale_, 16, tillId_);
        step(sale_);
        for (const CartItemModel& item : cart.items) {
            const QByteArray lineId = item.id.toUtf8();
            const QByteArray productId = item.product->productId.toUtf8();
            text(line_, 1, id);
            text(line_, 2, lineId);
            text(line_, 3, productId);
            sqlite3_bind_double(line_, 4, item.product->sellingPrice);
            sqlite3_bind_double(line_, 5, item.quantity);
            sqlite3_bind_double(line_, 6, item.product->sellingPrice * item.quantity);
            sqlite3_bind_double(line_, 7, item.product->costPrice);
            step(line_);
        }
        for (const SalePaymentPart& part : payment.parts) {
            const QByteArray partId = newCartId().toUtf8();
            const QByteArray partMethod = PaymentMethods::name(part.method).toUtf8();
            text(payment_, 1, partId);
            text(payment_, 2, id);
            text(payment_, 3, partMethod);
            sqlite3_bind_double(payment_, 4, part.amount);
            if (part.tendered)
                sqlite3_bind_double(payment_, 5, std::max(*part.tendered, part.amount));
            else
                sqlite3_bind_null(payment_, 5);
            step(payment_);
        }
        for (const CartItemModel& item : cart.items) {
            const QByteArray productId = item.product->productId.toUtf8();
            sqlite3_bind_double(stock_, 1, item.quantity);
            text(stock_, 2, productId);
            step(stock_);
        }
        exec("COMMIT");
    }

private:
    void exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "failed";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        return statement;
    }
    static void text(sqlite3_stmt* statement, int index, const QByteArray& value) {
        sqlite3_bind_text(statement, index, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    void step(sqlite3_stmt* statement) {
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (rc != SQLITE_DONE) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw std::runtime_error(sqlite3_errmsg(db_));
        }
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* sale_ = nullptr;
    sqlite3_stmt* line_ = nullptr;
    sqlite3_stmt* payment_ = nullptr;
    sqlite3_stmt* stock_ = nullptr;
    std::string tillCode_;
    QByteArray tillId_;
    long long nextNumber_ = 0;
};

void finish(QFuture<void> work) { work.waitForFinished(); }

// ---- the application ---------------------------------------------------------------------------

// The counter's state holder on its own connection to the other copy.
struct Counter {
    explicit Counter(const QString& path, int synchronous) : database(std::make_shared<DatabaseService>()) {
        QCoro::waitFor(database->openFile(path));
        finish(database->run(
            [synchronous](SQLite::Database& db) { db.exec("PRAGMA synchronous = " + std::to_string(synchronous)); }));
        settings =
            std::make_shared<SettingsRepository>(std::make_shared<SettingsLocalDatasource>(database), nullptr, nullptr);
        cubit = std::make_unique<PosCubit>(std::make_shared<PosDatasource>(database), settings);
        cubit->setCashierSource([] { return kCashier; });
    }
    ~Counter() { QCoro::waitFor(database->close()); }

    void trace(Trace& into) {
        finish(database->run([&into](SQLite::Database& db) { into.install(db.getHandle()); }));
    }

    std::shared_ptr<DatabaseService> database;
    std::shared_ptr<SettingsRepository> settings;
    std::unique_ptr<PosCubit> cubit;
};

// Products with a stock of their own, in a fixed random order.
std::vector<std::shared_ptr<const PosProduct>> chooseProducts(const QString& path, int count) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement read(db, "SELECT id, name, selling_price, cost_price FROM products ORDER BY rowid");
    std::vector<std::shared_ptr<const PosProduct>> all;
    while (read.executeStep()) {
        PosProduct p;
        p.productId = QString::fromStdString(read.getColumn(0).getString());
        p.name = QString::fromStdString(read.getColumn(1).getString());
        p.sellingPrice = read.getColumn(2).getDouble();
        p.costPrice = read.getColumn(3).getDouble();
        p.categoryName = QStringLiteral("generic");
        all.push_back(std::make_shared<const PosProduct>(std::move(p)));
    }
    std::mt19937 random(20260601);
    std::shuffle(all.begin(), all.end(), random);
    all.resize(std::min<std::size_t>(all.size(), static_cast<std::size_t>(count)));
    return all;
}

// The round's cart on the counter: ten distinct products, one to three units each.
CartModel fillCart(PosCubit& cubit, const std::vector<std::shared_ptr<const PosProduct>>& products, int round) {
    for (int i = 0; i < kLines; ++i) {
        const auto& product = products[static_cast<std::size_t>((round * kLines + i) % int(products.size()))];
        QCoro::waitFor(cubit.addUnits(product, i % 3 + 1));
    }
    const CartPtr cart = cubit.state().cart;
    if (!cart || cart->items.size() != kLines) throw std::runtime_error("the cart was not filled");
    return *cart;
}

SalePayment cashPayment(const CartModel& cart) {
    // As typed at the counter: the next whole ten handed over.
    return SalePayment::cash(cart.totals.totalAmount, std::ceil(cart.totals.totalAmount / 10 + 0.01) * 10);
}

void checkout(PosCubit& cubit, SalePayment payment) {
    QCoro::waitFor(cubit.completeSale(std::move(payment)));
    const PosState& state = cubit.state();
    if (state.status != PosStatus::success || state.actionStatus != ActionStatus::completeSale)
        throw std::runtime_error("the counter's sale failed: " + state.errorMessage.value_or(QString()).toStdString());
}

// The processor time all threads of this process have taken so far, in ms.
double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Empty when the application's connection (the first in the script) and the floor's (the
// second) ran the same steps: texts, bound values, rows, and cached or prepared anew. The one
// value each side draws anew, the payment part's id, has to be a text of the same length.
// The till's own statements on the application's side (numbering, the event and its state,
// the counters) are the outbox's cost, which the floor leaves out.
bool tillsOwn(const BenchFloor::Step& step) {
    for (const char* part :
         {"till", "outbox_events", "stock_moves", "SELECT * FROM", "SELECT uid FROM", "sqlite_master"})
        if (step.sql.contains(part) && !step.sql.startsWith("INSERT INTO sales ")) return true;
    return false;
}

QString compareSides(const BenchFloor::Script& script) {
    BenchFloor::Script sides[2];
    for (const BenchFloor::Step& step : script)
        if (step.connection < 2 && !(step.connection == 0 && tillsOwn(step))) sides[step.connection].push_back(step);
    const BenchFloor::Script& app = sides[0];
    const BenchFloor::Script& floor = sides[1];
    if (app.size() != floor.size() || app.empty())
        return QStringLiteral("%1 statements beside %2\napplication:\n%3floor:\n%4")
            .arg(app.size())
            .arg(floor.size())
            .arg(BenchFloor::describe(app), BenchFloor::describe(floor));
    for (std::size_t i = 0; i < app.size(); ++i) {
        const BenchFloor::Step& a = app[i];
        const BenchFloor::Step& f = floor[i];
        const QString where = QStringLiteral("step %1, %2").arg(i).arg(QString::fromUtf8(a.sql));
        if (a.sql != f.sql) return where + QStringLiteral(" beside ") + QString::fromUtf8(f.sql);
        if (a.cached != f.cached) return where + QStringLiteral(": cached on one side only");
        if (a.rows != f.rows || a.done != f.done) return where + QStringLiteral(": stepped otherwise");
        if (a.values.size() != f.values.size()) return where + QStringLiteral(": another number of values");
        const bool paymentId = a.sql == kInsertSalePayment;
        for (std::size_t v = 0; v < a.values.size(); ++v) {
            const BenchFloor::Step::Value& x = a.values[v];
            const BenchFloor::Step::Value& y = f.values[v];
            const bool drawn = paymentId && x.index == 1;
            const bool same = x.index == y.index && x.type == y.type && x.integer == y.integer &&
                              (x.real == y.real || (std::isnan(x.real) && std::isnan(y.real))) &&
                              (drawn ? x.bytes.size() == y.bytes.size() : x.bytes == y.bytes);
            if (!same) return where + QStringLiteral(": value %1 differs").arg(x.index);
        }
    }
    return {};
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void runCheckouts(benchmark::State& state, const QString& appPath, const QString& floorPath,
                  const QString& withoutPath);

// Reads both files through, a megabyte of each in turn, so that neither finds more of its
// pages in the system's cache than the other for having been copied later.
void readAlike(const QString& one, const QString& other) {
    QFile a(one), b(other);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly)) return;
    while (!a.atEnd() || !b.atEnd()) {
        a.read(1 << 20);
        b.read(1 << 20);
    }
}

// Three copies of the demo file, removed again however the entry ends.
void BM_Checkout(benchmark::State& state) {
    QTemporaryDir dir;
    const QString appPath = dir.filePath(QStringLiteral("app.db"));
    const QString floorPath = dir.filePath(QStringLiteral("floor.db"));
    const QString withoutPath = dir.filePath(QStringLiteral("without.db"));
    if (!QFile::copy(sourceFile(), appPath)) {
        state.SkipWithError("cannot copy the demo file");
        return;
    }
    // Opened once as the application opens it (a file of an older schema is upgraded), then
    // copied: both sides are the same till with the same counters.
    {
        DatabaseService upgrade;
        QCoro::waitFor(upgrade.openFile(appPath));
        QCoro::waitFor(upgrade.close());
    }
    if (!QFile::copy(appPath, floorPath) || !QFile::copy(appPath, withoutPath)) {
        state.SkipWithError("cannot copy the demo file");
        return;
    }
    readAlike(appPath, floorPath);
    readAlike(withoutPath, appPath);
    try {
        runCheckouts(state, appPath, floorPath, withoutPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        state.SkipWithError("a checkout failed");
    }
}

// The checkout with its event left out, on the counter given.
void checkoutWithoutEvent(PosCubit& cubit, SalePayment payment) {
    till_sync::setEventsWritten(false);
    try {
        checkout(cubit, std::move(payment));
    } catch (...) {
        till_sync::setEventsWritten(true);
        throw;
    }
    till_sync::setEventsWritten(true);
}

// The statements that build and append the event alone (reading the sale back, with the
// tables it looks for first).
bool eventsOwn(const BenchFloor::Step& step) {
    for (const char* part : {"outbox_events", "temp.stock_moves", "SELECT * FROM", "SELECT uid FROM", "sqlite_master"})
        if (step.sql.contains(part)) return true;
    return false;
}

// Empty when the checkout without its event (on the connection `without`) ran what the
// application's (connection 0) ran but the event's own statements: the same texts, rows and
// statements taken prepared alike (the carts' ids differ, so not the values).
QString compareWithoutEvent(const BenchFloor::Script& script, int without) {
    BenchFloor::Script app, other;
    int events[2] = {0, 0};
    for (const BenchFloor::Step& step : script) {
        if (step.connection != 0 && step.connection != without) continue;
        const bool mine = step.connection == 0;
        if (step.sql.startsWith("INSERT INTO outbox_events")) ++events[mine ? 0 : 1];
        if (eventsOwn(step)) continue;
        (mine ? app : other).push_back(step);
    }
    if (events[0] != 1 || events[1] != 0)
        return QStringLiteral("events appended: %1 with, %2 without").arg(events[0]).arg(events[1]);
    if (app.size() != other.size())
        return QStringLiteral("%1 statements beside %2\nwith:\n%3without:\n%4")
            .arg(app.size())
            .arg(other.size())
            .arg(BenchFloor::describe(app), BenchFloor::describe(other));
    for (std::size_t i = 0; i < app.size(); ++i) {
        const BenchFloor::Step& a = app[i];
        const BenchFloor::Step& b = other[i];
        if (a.sql != b.sql || a.cached != b.cached || a.rows != b.rows || a.done != b.done)
            return QStringLiteral("step %1, %2 beside %3")
                .arg(i)
                .arg(QString::fromUtf8(a.sql), QString::fromUtf8(b.sql));
    }
    return {};
}

void runCheckouts(benchmark::State& state, const QString& appPath, const QString& floorPath,
                  const QString& withoutPath) {
    const int synchronous = static_cast<int>(state.range(0));
    const auto products = chooseProducts(appPath, kLines * (kRounds + 2));
    Trace appTrace, floorTrace;  // outlive the connections, which call them
    Counter counter(appPath, synchronous);
    Counter plain(withoutPath, synchronous);
    Floor floor(floorPath, synchronous);

    // A first checkout each way, as a counter's first of the day: the connections read what
    // they keep of the file (the search index's settings among it).
    {
        const CartModel cart = fillCart(*counter.cubit, products, 0);
        const SalePayment payment = cashPayment(cart);
        checkout(*counter.cubit, payment);
        floor.write(cart, payment, kCashier);
        const CartModel same = fillCart(*plain.cubit, products, 0);
        checkoutWithoutEvent(*plain.cubit, cashPayment(same));
    }
    // The sides must run the same statements with the same values, each taken prepared or
    // prepared anew alike: a recording of the second checkout each way shows what they ran.
    {
        const CartModel cart = fillCart(*counter.cubit, products, 1);
        const SalePayment payment = cashPayment(cart);
        const CartModel same = fillCart(*plain.cubit, products, 1);
        BenchFloor::Recording recording;
        checkout(*counter.cubit, payment);
        floor.write(cart, payment, kCashier);
        checkoutWithoutEvent(*plain.cubit, cashPayment(same));
        const BenchFloor::Script script = recording.stop();
        QString difference = compareSides(script);
        if (difference.isEmpty()) difference = compareWithoutEvent(script, 2);
        if (!difference.isEmpty()) {
            std::fprintf(stderr, "The sides do not run what the application ran: %s\n", qPrintable(difference));
            state.SkipWithError("a side differs from the application");
            return;
        }
    }
    // (The state holder's stock alerts read after a sale only through the registered
    // service, which the bench does not register: that read is not part of the checkout.)
    counter.trace(appTrace);
    floorTrace.install(floor.handle());

    std::vector<double> appTimes, floorTimes, plainTimes, ratios, withoutRatios, appCpu, floorCpu, plainCpu, cpuRatios,
        withoutCpuRatios;
    int round = 2;
    for (auto _ : state) {
        const CartModel cart = fillCart(*counter.cubit, products, round);
        const SalePayment payment = cashPayment(cart);
        const CartModel same = fillCart(*plain.cubit, products, round);
        const SalePayment samePayment = cashPayment(same);
        QElapsedTimer timer;
        double app = 0, base = 0, without = 0;
        appTrace.timing = floorTrace.timing = true;
        double appRan = 0, floorRan = 0, withoutRan = 0;
        const auto timed = [&timer](double& ms, double& cpuMs, const auto& work) {
            const double cpu = processCpuMs();
            timer.start();
            work();
            ms = double(timer.nsecsElapsed()) / 1e6;
            cpuMs = processCpuMs() - cpu;
        };
        const std::function<void()> sides[3] = {
            [&] { timed(app, appRan, [&] { checkout(*counter.cubit, payment); }); },
            [&] { timed(base, floorRan, [&] { floor.write(cart, payment, kCashier); }); },
            [&] { timed(without, withoutRan, [&] { checkoutWithoutEvent(*plain.cubit, samePayment); }); },
        };
        // Each of the six orders in turn: each side goes first, second and third alike, and
        // each goes before each other as often as after.
        static constexpr int kOrders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
        for (const int side : kOrders[round % 6]) sides[side]();
        appTrace.timing = floorTrace.timing = false;
        ++round;
        state.SetIterationTime(app / 1e3);
        appTimes.push_back(app);
        floorTimes.push_back(base);
        plainTimes.push_back(without);
        ratios.push_back(app / base);
        withoutRatios.push_back(app / without);
        appCpu.push_back(appRan);
        floorCpu.push_back(floorRan);
        plainCpu.push_back(withoutRan);
        cpuRatios.push_back(appRan / floorRan);
        withoutCpuRatios.push_back(appRan / withoutRan);
    }
    state.counters["app_ms"] = median(appTimes);
    state.counters["floor_ms"] = median(floorTimes);
    state.counters["ratio"] = median(ratios);
    state.counters["x_floor_medians"] = median(appTimes) / median(floorTimes);
    state.counters["without_event_ms"] = median(plainTimes);
    state.counters["x_without_event"] = median(withoutRatios);
    state.counters["without_event_cpu_ms"] = median(plainCpu);
    state.counters["x_without_event_cpu"] = median(withoutCpuRatios);
    // The processor time each side took, all threads (on a busy machine, time spent waiting
    // for the processor at each hand-over to the worker and back counts in app_ms only).
    state.counters["app_cpu_ms"] = median(appCpu);
    state.counters["floor_cpu_ms"] = median(floorCpu);
    state.counters["cpu_ratio"] = median(cpuRatios);
    if (gWhere) {
        finish(
            counter.database->run([](SQLite::Database& db) { sqlite3_trace_v2(db.getHandle(), 0, nullptr, nullptr); }));
        std::printf("synchronous %d, per sale over %d rounds:\n", synchronous, round - 2);
        appTrace.print("application", round - 2);
        floorTrace.print("floor", round - 2);
    }
}
BENCHMARK(BM_Checkout)
    ->Name("checkout")
    ->ArgName("synchronous")
    ->Arg(2)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRounds);

}  // namespace

int main(int argc, char** argv) {
    takeSystemTimeZoneOnce();  // as the application starts
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--where") == 0) {
            gWhere = true;
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    BenchFloor::pinToOneProcessor();
    sourceFile();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("peak memory of this process: %.1f MiB\n", BenchFloor::ownPeakMiB());
    benchmark::Shutdown();
    return 0;
}
