#pragma once

#include "features/shop_server/data/server/server_schema.h"
#include "features/shop_server/data/sync/sync_engine.h"
#include "support/postgres_test_server.h"

#include <SQLiteCpp/Database.h>

#include <QTemporaryDir>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace shop_fixture {

// A till: its own SQLite file with the till's identity, its outbox and the events of others
// it applied, as the event contract lays them out; the events are written by hand here.
// Its applier keeps what it was handed: each event once (those in the outbox or already
// applied are skipped) and each product's stock as the sum of the movements applied.
class Till {
public:
    Till(const std::string& id, const std::string& code);
    // The till whose file is `path`, made when missing; another process may use it too.
    Till(const std::string& id, const std::string& code, const QString& path);
    QString path() const { return path_; }

    // Appends one event that moves `delta` of `product`; answers its event id.
    std::string move(const std::string& product, const std::string& delta);
    // Appends a catalogue change: the product's name becomes `name`.
    std::string rename(const std::string& product, const std::string& name);
    // The till's clock, as its events carry it.
    std::string localTime = "2026-12-17T10:00:00+00:00";
    shop_server::LocalRunner runner();
    shop_server::ApplyEvent applier();

    long long scalar(const std::string& sql);
    std::string text(const std::string& sql);
    // The copy and the restore of a backup: the whole file, as the backup feature keeps it.
    void backupTo(const QString& path);
    void restoreFrom(const QString& path);

    const std::string id;
    const std::string code;

private:
    std::string append(const std::string& kind, const std::string& payload);

    QTemporaryDir dir_;
    QString path_;
    std::mutex mutex_;
    std::unique_ptr<SQLite::Database> db_;
};

// A shop server on the test's own PostgreSQL, set up as --init-shop-server does, with the
// tills' role "till".
class Shop {
public:
    Shop();
    shop_server::ServerAddress tillAddress() const;
    std::unique_ptr<shop_server::PgConnection> connect() const;
    long long scalar(const std::string& sql) const;
    std::string text(const std::string& sql) const;

    PostgresTestServer server;

private:
    mutable std::unique_ptr<shop_server::PgConnection> admin_;
};

}  // namespace shop_fixture
