#pragma once

#include "features/shop_server/data/server/server_schema.h"
#include "features/shop_server/data/sync/sync_engine.h"
#include "support/postgres_test_server.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <initializer_list>
#include <memory>
#include <string>

class DatabaseService;
class QProcess;

namespace shop_fixture {

// A till: a real shop file of its own, written through the application's data sources and
// synced through its database worker, with the application's applier of other tills' events.
// Every till starts with the same catalogue (the products "tea", "cake" and "p0" to "p499",
// none in stock), as tills that joined one shop do.
class Till {
public:
    // sharedCatalogue: the shop's catalogue, already on the server. ownRows: the file holds
    // only what the test writes, and rows no event describes go out at its first sync.
    enum class Start { sharedCatalogue, ownRows };

    Till(const std::string& id, const std::string& code, Start start = Start::sharedCatalogue);
    // The till whose file is `path`, made when missing; another process may use it too.
    Till(const std::string& id, const std::string& code, const QString& path, Start start = Start::sharedCatalogue);
    ~Till();
    QString path() const { return path_; }
    DatabaseService& service() { return *service_; }
    std::shared_ptr<DatabaseService> shared() { return service_; }

    // A checkout of -delta units of the product (delta negative) or a stock receipt of delta
    // units (positive); answers the write's event id.
    std::string move(const std::string& product, const std::string& delta);
    // The product's name becomes `name` through the product form's save; answers its event id.
    std::string rename(const std::string& product, const std::string& name);
    // How far the till's clock is off: its sales' times and its events' local times.
    qint64 clockSkewSeconds = 0;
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
    std::string lastEvent();

    QTemporaryDir dir_;
    QString path_;
    std::shared_ptr<DatabaseService> service_;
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

// What every test ends with, once each till has synced: every event once on the server and
// once on each till (its own or applied); for every product, the stock on each till equals
// the server's and the opening (none) plus every movement on the server; each day's sales
// (count and total by status) equal on every till and on the server; and each till's kept
// totals agree with its rows, as --check-data finds them. `events`: how many the tills made
// (-1: not counted).
void expectConverged(Shop& shop, std::initializer_list<Till*> tills, long long events = -1);
// Every till syncs with the server until none has anything new, as the service's passes do.
void syncEveryTill(Shop& shop, std::initializer_list<Till*> tills);

// A till as a process of its own, for the kill tests: this test program started again to run
// only `test`, which finds its file in the environment variable `fileVariable` and its server
// through tillProcessServer().
void startTillProcess(QProcess& till, const Shop& shop, const char* fileVariable, const QString& path,
                      const char* test);
// In such a process: the shop server its parent named.
std::unique_ptr<shop_server::PgConnection> tillProcessServer();

// The secret a till of the fixture presents: an engine given none presents it, registered on
// the server the first time the till pushes there.
std::string tillSecret(const std::string& tillId);
// Registers the till with that secret, as its first push would (the test's own ids and codes).
void registerTill(const Shop& shop, const std::string& tillId, const std::string& tillCode);

}  // namespace shop_fixture
