#include "features/shop_server/data/services/till_join.h"

#include "features/shop_server/data/server/server_schema.h"
#include "features/shop_server/data/sync/sync_engine.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace shop_server {

ServerCheck checkServer(const ServerAddress& address) {
    try {
        auto connection = PgConnection::open(address);
        ServerSchema::requireCurrent(*connection);
        return {std::nullopt, connection->exec("SELECT shop_id FROM ambrel.shop").text(0, 0), {}};
    } catch (const ServerError& error) {
        return {error.kind(), {}, {}};
    }
}

ServerCheck registerTill(const ServerAddress& address, const std::string& tillId, const QString& tillCode,
                         const std::string& keptSecret) {
    try {
        auto connection = PgConnection::open(address);
        ServerSchema::requireCurrent(*connection);
        ServerCheck check{std::nullopt, connection->exec("SELECT shop_id FROM ambrel.shop").text(0, 0), {}};
        check.tillSecret = registerOn(*connection, tillId, tillCode.toStdString(), keptSecret);
        return check;
    } catch (const ServerError& error) {
        return {error.kind(), {}, {}};
    }
}

std::string registerOn(PgConnection& connection, const std::string& tillId, const std::string& tillCode,
                       const std::string& keptSecret) {
    std::optional<std::string> presented;
    if (!keptSecret.empty()) presented = keptSecret;
    return connection.exec("SELECT ambrel.register_till($1, $2, $3)", {tillId, tillCode, presented}).text(0, 0);
}

std::string tillIdOf(SQLite::Database& db) {
    if (!db.tableExists("till")) return {};
    SQLite::Statement till(db, "SELECT till_id FROM till LIMIT 1");
    return till.executeStep() ? till.getColumn(0).getString() : std::string();
}

void joinTill(SQLite::Database& db, const QString& tillCode, const std::string& shopId) {
    if (!db.tableExists("till")) return;
    SyncEngine::ensureLocalTables(db);
    SQLite::Transaction transaction(db);
    db.exec("CREATE TABLE IF NOT EXISTS sync_shop (only_row INTEGER PRIMARY KEY CHECK (only_row = 1), "
            "shop_id TEXT NOT NULL)");
    std::string before;
    {
        SQLite::Statement stored(db, "SELECT shop_id FROM sync_shop");
        if (stored.executeStep()) before = stored.getColumn(0).getString();
    }
    // A till that joined before shops had ids took part in this shop.
    if (!before.empty() && before != shopId) {
        db.exec("UPDATE outbox_events SET server_seq = NULL WHERE server_seq IS NOT NULL");
        db.exec("UPDATE sync_seed SET stage = 0, after_rowid = 0, send_settings = NULL");
        db.exec("UPDATE sync_state SET last_pulled_server_seq = 0");
        // The seed's rows count as applied once sent; the other shop's events are no part of
        // this one, and a row they made here goes with the seed.
        db.exec("DELETE FROM applied_events");
        // Another shop's events held back here wait for rows of that shop.
        if (db.tableExists("sync_parked")) db.exec("DELETE FROM sync_parked");
    }
    SQLite::Statement keep(db, "INSERT INTO sync_shop (only_row, shop_id) VALUES (1, ?1) "
                               "ON CONFLICT (only_row) DO UPDATE SET shop_id = ?1");
    keep.bind(1, shopId);
    keep.exec();
    SQLite::Statement update(db, "UPDATE till SET till_code = ?, joined = 1");
    update.bind(1, tillCode.toStdString());
    update.exec();
    transaction.commit();
}

void leaveTill(SQLite::Database& db) {
    if (!db.tableExists("till")) return;
    db.exec("UPDATE till SET joined = 0");
}

}  // namespace shop_server
