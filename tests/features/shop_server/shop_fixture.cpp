#include "shop_fixture.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QFile>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace shop_fixture {

Till::Till(const std::string& tillId, const std::string& tillCode) : Till(tillId, tillCode, QString()) {}

Till::Till(const std::string& tillId, const std::string& tillCode, const QString& path)
    : id(tillId), code(tillCode), path_(path.isEmpty() ? dir_.filePath(QStringLiteral("till.db")) : path) {
    db_ = std::make_unique<SQLite::Database>(path_.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 30000);
    db_->exec("CREATE TABLE IF NOT EXISTS till (till_id TEXT NOT NULL, till_code TEXT NOT NULL DEFAULT 'T1',"
              " joined INTEGER NOT NULL DEFAULT 0, next_event_seq INTEGER NOT NULL DEFAULT 1);"
              "CREATE TABLE IF NOT EXISTS outbox_events (till_seq INTEGER PRIMARY KEY, event_id TEXT NOT NULL UNIQUE,"
              " till_id TEXT NOT NULL, kind TEXT NOT NULL, payload TEXT NOT NULL, local_time TEXT NOT NULL,"
              " server_seq INTEGER);"
              "CREATE TABLE IF NOT EXISTS applied_events (event_id TEXT PRIMARY KEY, server_seq INTEGER NOT NULL);"
              "CREATE TABLE IF NOT EXISTS stock (product TEXT PRIMARY KEY, quantity REAL NOT NULL DEFAULT 0)");
    SQLite::Statement insert(*db_, "INSERT INTO till (till_id, till_code, joined) SELECT ?, ?, 1 "
                                   "WHERE NOT EXISTS (SELECT 1 FROM till)");
    insert.bind(1, id);
    insert.bind(2, code);
    insert.exec();
}

std::string Till::append(const std::string& kind, const std::string& payload) {
    const std::string eventId = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const long long seq = db_->execAndGet("SELECT next_event_seq FROM till").getInt64();
    SQLite::Statement insert(*db_, "INSERT INTO outbox_events (till_seq, event_id, till_id, kind, payload, local_time) "
                                   "VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, static_cast<int64_t>(seq));
    insert.bind(2, eventId);
    insert.bind(3, id);
    insert.bind(4, kind);
    insert.bind(5, payload);
    insert.bind(6, localTime);
    insert.exec();
    db_->exec("UPDATE till SET next_event_seq = next_event_seq + 1");
    return eventId;
}

std::string Till::move(const std::string& product, const std::string& delta) {
    std::lock_guard lock(mutex_);
    SQLite::Transaction transaction(*db_);
    const long long number = db_->execAndGet("SELECT count(*) + 1 FROM outbox_events").getInt64();
    char human[32];
    std::snprintf(human, sizeof human, "%s-%06lld", code.c_str(), number);
    const std::string uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const nlohmann::json payload{{"entity", "sale"},
                                 {"op", "upsert"},
                                 {"uid", uid},
                                 {"state", {{"number", human}}},
                                 {"movements", {{{"product", product}, {"delta", delta}}}}};
    const std::string eventId = append("sale.upsert", payload.dump());
    SQLite::Statement own(*db_, "INSERT INTO stock (product, quantity) VALUES (?, ?) "
                                "ON CONFLICT (product) DO UPDATE SET quantity = quantity + excluded.quantity");
    own.bind(1, product);
    own.bind(2, std::stod(delta));
    own.exec();
    transaction.commit();
    return eventId;
}

std::string Till::rename(const std::string& product, const std::string& name) {
    std::lock_guard lock(mutex_);
    SQLite::Transaction transaction(*db_);
    const nlohmann::json payload{{"entity", "product"},
                                 {"op", "upsert"},
                                 {"uid", product},
                                 {"state", {{"name", name}}},
                                 {"movements", nlohmann::json::array()}};
    const std::string eventId = append("product.upsert", payload.dump());
    transaction.commit();
    return eventId;
}

shop_server::LocalRunner Till::runner() {
    return [this](const std::function<void(SQLite::Database&)>& work) {
        std::lock_guard lock(mutex_);
        work(*db_);
    };
}

shop_server::ApplyEvent Till::applier() {
    return [](SQLite::Database& db, const shop_server::PulledEvent& event) {
        SQLite::Statement known(db, "SELECT (SELECT count(*) FROM outbox_events WHERE event_id = ?1) + "
                                    "(SELECT count(*) FROM applied_events WHERE event_id = ?1)");
        known.bind(1, event.eventId);
        known.executeStep();
        if (known.getColumn(0).getInt() > 0) return;
        const auto payload = nlohmann::json::parse(event.payload);
        for (const auto& movement : payload.at("movements")) {
            SQLite::Statement move(db, "INSERT INTO stock (product, quantity) VALUES (?, ?) "
                                       "ON CONFLICT (product) DO UPDATE SET quantity = quantity + excluded.quantity");
            move.bind(1, movement.at("product").get<std::string>());
            move.bind(2, std::stod(movement.at("delta").get<std::string>()));
            move.exec();
        }
        SQLite::Statement applied(db, "INSERT INTO applied_events (event_id, server_seq) VALUES (?, ?)");
        applied.bind(1, event.eventId);
        applied.bind(2, static_cast<int64_t>(event.serverSeq));
        applied.exec();
    };
}

long long Till::scalar(const std::string& sql) {
    std::lock_guard lock(mutex_);
    return db_->execAndGet(sql).getInt64();
}

std::string Till::text(const std::string& sql) {
    std::lock_guard lock(mutex_);
    return db_->execAndGet(sql).getString();
}

void Till::backupTo(const QString& path) {
    std::lock_guard lock(mutex_);
    db_->backup(path.toStdString().c_str(), SQLite::Database::Save);
}

void Till::restoreFrom(const QString& path) {
    std::lock_guard lock(mutex_);
    db_->backup(path.toStdString().c_str(), SQLite::Database::Load);
}

Shop::Shop() {
    server.psql(QStringLiteral("CREATE DATABASE shop"));
    shop_server::ServerAddress admin = tillAddress();
    admin.user = PostgresTestServer::kAdminUser;
    admin.password = PostgresTestServer::kAdminPassword;
    auto connection = shop_server::PgConnection::open(admin);
    shop_server::ServerSchema::upgrade(*connection);
    shop_server::ServerSchema::grantTillRole(*connection, "till", "till-secret");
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

long long Shop::scalar(const std::string& sql) const { return std::stoll(text(sql)); }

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

}  // namespace shop_fixture
