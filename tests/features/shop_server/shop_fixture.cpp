#include "shop_fixture.h"

#include "core/database/database_service.h"
#include "core/sync/till_write.h"
#include "core/utils/sale_calculator.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/pos/data/models/cart_model.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/shop_server/data/sync/database_runner.h"
#include "features/shop_server/data/sync/till_seed.h"
#include "features/stock_receipts/data/datasources/stock_entry_datasource.h"

#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <QCoro/QCoroTask>

#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>

namespace shop_fixture {

namespace {

// The shop every till joined: one category, one unit, one supplier, products none in stock.
const char* const kCatalogue =
    "INSERT INTO categories (name, uid) SELECT 'Shop', 'shop-category' "
    "WHERE NOT EXISTS (SELECT 1 FROM categories WHERE uid = 'shop-category');"
    "INSERT INTO units (name, symbol, uid) SELECT 'Piece', 'pc', 'shop-unit' "
    "WHERE NOT EXISTS (SELECT 1 FROM units WHERE uid = 'shop-unit');"
    "INSERT OR IGNORE INTO suppliers (id, company_name, phone, created_at, updated_at) "
    "VALUES ('sup', 'Wholesale', '0100', '2026-12-01 08:00:00', '2026-12-01 08:00:00');"
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499), "
    "names(id) AS (SELECT 'tea' UNION ALL SELECT 'cake' UNION ALL SELECT 'p' || i FROM n) "
    "INSERT OR IGNORE INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, created_at, "
    "updated_at) SELECT names.id, names.id, names.id, c.id, u.id, 1, 2, '2026-12-01 08:00:00', "
    "'2026-12-01 08:00:00' FROM names, categories c, units u WHERE c.uid = 'shop-category' AND u.uid = 'shop-unit'";

// The benchmarks use the fixture too, so it waits without the tests' helpers.
template <typename T>
T waited(QFuture<T> future) {
    future.waitForFinished();
    return future.result();
}

void waited(QFuture<void> future) { future.waitForFinished(); }

template <typename T>
T done(QFuture<ApiResult<T>> future) {
    const auto result = waited(std::move(future));
    if (!result.isSuccess()) throw std::runtime_error(result.error().message.toStdString());
    return result.data();
}

// The tills' credentials: each test till presents tillSecret(its id), registered on a server
// by its superuser when a till of this process pushes there and the server holds no such till
// (the tests start tills in other processes), so every process presents the same.
std::mutex credentialsGuard;
std::map<std::string, QString> socketFolders;                                  // by port
std::map<std::string, std::unique_ptr<shop_server::PgConnection>> superusers;  // by port and database

std::string fixtureSecret(shop_server::PgConnection& server, const std::string& tillId, const std::string& tillCode) {
    const std::string secret = tillSecret(tillId);
    // Only registrations make tills here: a till the server holds is registered (a kill test's
    // till process then opens no connection of its own).
    const auto where = server.exec(
        "SELECT current_setting('port'), current_database(), EXISTS (SELECT 1 FROM ambrel.tills WHERE till_id = $1)",
        {tillId});
    if (where.text(0, 2) == "t") return secret;
    const std::string port = where.text(0, 0);
    const std::string database = where.text(0, 1);
    const std::lock_guard lock(credentialsGuard);
    const auto folder = socketFolders.find(port);
    if (folder == socketFolders.end()) throw std::runtime_error("a shop server the fixture did not start");
    auto& admin = superusers[port + '/' + database];
    const auto insert = [&] {
        if (!admin || !admin->alive()) {
            shop_server::ServerAddress address;
            address.host = folder->second;
            address.port = std::stoi(port);
            address.database = QString::fromStdString(database);
            address.user = PostgresTestServer::kAdminUser;
            address.password = PostgresTestServer::kAdminPassword;
            admin = shop_server::PgConnection::open(address);
        }
        admin->exec("INSERT INTO ambrel.tills (till_id, till_code) VALUES ($1, $2) ON CONFLICT (till_id) DO NOTHING",
                    {tillId, tillCode});
        admin->exec("INSERT INTO ambrel.till_credentials (till_id, secret_hash) "
                    "VALUES ($1, ambrel.secret_hash($2)) ON CONFLICT (till_id) DO NOTHING",
                    {tillId, secret});
    };
    try {
        insert();
    } catch (const shop_server::ServerError& error) {
        // The server was stopped and started since.
        if (error.kind() != shop_server::ServerErrorKind::unreachable) throw;
        admin.reset();
        insert();
    }
    return secret;
}

void knowServer(const QString& folder, int port) {
    static std::once_flag installed;
    std::call_once(installed, [] { shop_server::SyncEngine::setTestCredentialSource(fixtureSecret); });
    const std::lock_guard lock(credentialsGuard);
    socketFolders[std::to_string(port)] = folder;
}

// The till's clock while one of its writes runs.
class SkewedClock {
public:
    explicit SkewedClock(const QDateTime& now) {
        till_sync::setLocalClock([now] { return now; });
    }
    ~SkewedClock() { till_sync::setLocalClock({}); }
};

}  // namespace

Till::Till(const std::string& tillId, const std::string& tillCode, Start start)
    : Till(tillId, tillCode, QString(), start) {}

Till::Till(const std::string& tillId, const std::string& tillCode, const QString& path, Start start)
    : id(tillId),
      code(tillCode),
      path_(path.isEmpty() ? dir_.filePath(QStringLiteral("till.db")) : path),
      service_(std::make_shared<DatabaseService>()) {
    QCoro::waitFor(service_->openFile(path_));
    waited(service_->run([this, start](SQLite::Database& db) {
        if (start == Start::sharedCatalogue) {
            db.exec(kCatalogue);
            shop_server::SyncEngine::ensureLocalTables(db);
            shop_server::TillSeed::markDone(db);
        }
        SQLite::Statement till(db, "UPDATE till SET till_id = ?, till_code = ? WHERE till_id <> ?1 OR till_code <> ?2");
        till.bind(1, id);
        till.bind(2, code);
        till.exec();
    }));
}

Till::~Till() { QCoro::waitFor(service_->close()); }

std::string Till::lastEvent() { return text("SELECT event_id FROM outbox_events ORDER BY till_seq DESC LIMIT 1"); }

std::string Till::move(const std::string& product, const std::string& delta) {
    const double amount = std::stod(delta);
    const QDateTime now = QDateTime::currentDateTime().addSecs(clockSkewSeconds);
    SkewedClock clock(now);
    if (amount < 0) {
        PosProduct sold;
        sold.productId = QString::fromStdString(product);
        sold.name = sold.productId;
        sold.sellingPrice = 2;
        sold.costPrice = 1;
        CartModel cart;
        cart.id = newCartId();
        cart.createdAt = now;
        const int units = static_cast<int>(std::lround(-amount));
        cart.items.push_back(
            CartItemModel{newCartId(), std::make_shared<const PosProduct>(sold), QString(), double(units)});
        cart.totals = SaleCalculator::calculate({{2, double(units)}}, false, 0, false, 2);
        done(PosDatasource(service_).completeSale(cart, SalePayment{PaymentMethod::cash, {}}));
    } else {
        StockEntryModel entry;
        entry.id = newCartId();
        entry.supplier.id = QStringLiteral("sup");
        entry.receiptDate = now;
        StockEntryLineModel line;
        line.id = newCartId();
        line.product.productId = QString::fromStdString(product);
        line.product.productName = *line.product.productId;
        line.quantity = std::llround(amount);
        line.costPrice = 1;
        entry.lines.append(line);
        done(StockEntryDatasource(service_).insertEntry(entry));
    }
    return lastEvent();
}

std::string Till::rename(const std::string& product, const std::string& name) {
    SkewedClock clock(QDateTime::currentDateTime().addSecs(clockSkewSeconds));
    ProductLocalDatasource products(service_);
    for (ProductModel model : done(products.getProducts())) {
        if (model.id != QString::fromStdString(product)) continue;
        model.name = QString::fromStdString(name);
        done(products.updateProduct(model, {}));
        return lastEvent();
    }
    throw std::runtime_error("no product " + product);
}

shop_server::LocalRunner Till::runner() { return shop_server::databaseRunner(service_); }

shop_server::ApplyEvent Till::applier() { return shop_server::tillApplier(); }

long long Till::scalar(const std::string& sql) {
    const std::string value = text(sql);
    return value.empty() ? 0 : std::stoll(value);
}

std::string Till::text(const std::string& sql) {
    return waited(service_->run([sql](SQLite::Database& db) -> std::string {
        SQLite::Statement query(db, sql);
        if (!query.executeStep() || query.getColumn(0).isNull()) return {};
        return query.getColumn(0).getString();
    }));
}

void Till::backupTo(const QString& path) {
    waited(service_->run(
        [target = path.toStdString()](SQLite::Database& db) { db.backup(target.c_str(), SQLite::Database::Save); }));
}

void Till::restoreFrom(const QString& path) {
    waited(service_->run(
        [source = path.toStdString()](SQLite::Database& db) { db.backup(source.c_str(), SQLite::Database::Load); }));
}

Shop::Shop() {
    server.psql(QStringLiteral("CREATE DATABASE shop"));
    shop_server::ServerAddress admin = tillAddress();
    admin.user = PostgresTestServer::kAdminUser;
    admin.password = PostgresTestServer::kAdminPassword;
    auto connection = shop_server::PgConnection::open(admin);
    shop_server::ServerSchema::upgrade(*connection);
    shop_server::ServerSchema::grantTillRole(*connection, "till", "till-secret");
    knowServer(server.socketFolder(), server.port());
}

shop_server::ServerAddress Shop::tillAddress() const {
    shop_server::ServerAddress address;
    address.host = server.socketFolder();
    address.port = server.port();
    address.database = QStringLiteral("shop");
    address.user = QStringLiteral("till");
    address.password = QStringLiteral("till-secret");
    address.connectTimeoutSeconds = 5;
    return address;
}

std::unique_ptr<shop_server::PgConnection> Shop::connect() const {
    return shop_server::PgConnection::open(tillAddress());
}

long long Shop::scalar(const std::string& sql) const {
    const std::string value = text(sql);
    return value.empty() ? 0 : std::stoll(value);
}

std::string Shop::text(const std::string& sql) const {
    const auto open = [this] {
        shop_server::ServerAddress admin = tillAddress();
        admin.user = PostgresTestServer::kAdminUser;
        admin.password = PostgresTestServer::kAdminPassword;
        admin_ = shop_server::PgConnection::open(admin);
    };
    if (!admin_) open();
    auto result = [&] {
        try {
            return admin_->exec(sql.c_str());
        } catch (const shop_server::ServerError& error) {
            // The server was stopped and started since the last statement.
            if (error.kind() != shop_server::ServerErrorKind::unreachable) throw;
            open();
            return admin_->exec(sql.c_str());
        }
    }();
    return result.rows() == 0 || result.isNull(0, 0) ? std::string() : result.text(0, 0);
}

void syncEveryTill(Shop& shop, std::initializer_list<Till*> tills) {
    auto server = shop.connect();
    for (int round = 0; round < 2; ++round)
        for (Till* till : tills) shop_server::SyncEngine(till->runner(), till->applier()).syncOnce(*server);
}

void startTillProcess(QProcess& till, const Shop& shop, const char* fileVariable, const QString& path,
                      const char* test) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(fileVariable), path);
    environment.insert(QStringLiteral("AMBREL_TEST_SHOP_HOST"), shop.server.socketFolder());
    environment.insert(QStringLiteral("AMBREL_TEST_SHOP_PORT"), QString::number(shop.server.port()));
    till.setProcessEnvironment(environment);
    till.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    till.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=") + QString::fromLatin1(test)});
}

std::unique_ptr<shop_server::PgConnection> tillProcessServer() {
    shop_server::ServerAddress address;
    address.host = qEnvironmentVariable("AMBREL_TEST_SHOP_HOST");
    address.port = qEnvironmentVariableIntValue("AMBREL_TEST_SHOP_PORT");
    address.database = QStringLiteral("shop");
    address.user = QStringLiteral("till");
    address.password = QStringLiteral("till-secret");
    knowServer(address.host, address.port);
    return shop_server::PgConnection::open(address);
}

std::string tillSecret(const std::string& tillId) { return "fixture-" + tillId; }

void registerTill(const Shop& shop, const std::string& tillId, const std::string& tillCode) {
    shop_server::ServerAddress admin = shop.tillAddress();
    admin.user = PostgresTestServer::kAdminUser;
    admin.password = PostgresTestServer::kAdminPassword;
    auto connection = shop_server::PgConnection::open(admin);
    connection->exec("INSERT INTO ambrel.tills (till_id, till_code) VALUES ($1, $2) ON CONFLICT (till_id) DO NOTHING",
                     {tillId, tillCode});
    connection->exec("INSERT INTO ambrel.till_credentials (till_id, secret_hash) "
                     "VALUES ($1, ambrel.secret_hash($2)) ON CONFLICT (till_id) DO NOTHING",
                     {tillId, tillSecret(tillId)});
}

}  // namespace shop_fixture
