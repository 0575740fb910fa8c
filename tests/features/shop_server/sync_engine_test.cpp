#include "features/shop_server/data/sync/sync_engine.h"
#include "features/purchasing/data/datasources/purchase_order_datasource.h"
#include "features/shop_server/data/sync/database_runner.h"
#include "shop_fixture.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using shop_fixture::expectConverged;
using shop_fixture::Shop;
using shop_fixture::Till;
using shop_server::PgConnection;
using shop_server::ServerError;
using shop_server::ServerErrorKind;
using shop_server::SyncEngine;

namespace {

SyncEngine engineOf(Till& till, SyncEngine::Options options = {}) {
    return SyncEngine(till.runner(), till.applier(), options);
}

}  // namespace

// Two tills that were offline each sold the last 3 units: after both synced, both sales are
// on both tills and on the server, and the stock is -3 everywhere.
TEST(SyncEngine, TwoOfflineTillsSellingTheLastUnitsBothKeepTheirSalesAndAgreeOnTheStock) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    a.move("tea", "3");
    auto server = shop.connect();
    auto tillA = engineOf(a);
    auto tillB = engineOf(b);
    tillA.syncOnce(*server);
    tillB.syncOnce(*server);

    a.move("tea", "-3");
    b.move("tea", "-3");
    EXPECT_EQ(tillA.syncOnce(*server).pushed, 1);
    const auto pass = tillB.syncOnce(*server);
    EXPECT_EQ(pass.pushed, 1);
    EXPECT_EQ(pass.pulled, 2) << "its own sale comes back and is skipped";
    tillA.syncOnce(*server);

    EXPECT_EQ(shop.text("SELECT quantity::BIGINT FROM ambrel.product_stock WHERE product = 'tea'"), "-3");
    for (Till* till : {&a, &b}) {
        EXPECT_EQ(till->text("SELECT CAST(current_stock AS INTEGER) FROM products WHERE id = 'tea'"), "-3");
        EXPECT_EQ(till->scalar("SELECT count(*) FROM sales WHERE status = 'completed'"), 2);
    }
    EXPECT_EQ(shop.text("SELECT string_agg(till_code || ':' || highest_till_seq, ',' ORDER BY till_code) "
                        "FROM ambrel.tills"),
              "T1:2,T2:1");
    expectConverged(shop, {&a, &b}, 3);
}

// An event the till cannot apply yet (its sale's rows go in, then its movement names a product
// the till lacks) is held back whole, waiting for that product: nothing of it is left
// half-applied, and the pull goes on past it to the end, the same engine and the next.
TEST(SyncEngine, AnEventNamingAMissingProductWaitsWholeAndThePullGoesOnPastIt) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    for (int i = 0; i < 10; ++i) a.move("p" + std::to_string(i % 3), "-1");
    auto server = shop.connect();
    auto tillA = engineOf(a, {3, 4, 4});
    auto tillB = engineOf(b, {3, 4, 4});
    ASSERT_EQ(tillA.push(*server), 10);
    shop.text("UPDATE ambrel.events SET payload = jsonb_set(payload::JSONB, '{movements,0,product}', "
              "'\"ghost\"')::TEXT WHERE till_seq = 6 RETURNING 1");

    EXPECT_EQ(tillB.pull(*server), 10);
    EXPECT_EQ(b.scalar("SELECT count(*) FROM sales"), 9);
    EXPECT_EQ(b.scalar("SELECT count(*) FROM applied_events"), 9);
    EXPECT_EQ(b.text("SELECT waits_for || ' ' || reason FROM sync_parked"), "products:ghost waiting");
    EXPECT_EQ(b.scalar("SELECT last_pulled_server_seq FROM sync_state"),
              shop.scalar("SELECT max(server_seq) FROM ambrel.events"));
    EXPECT_EQ(b.scalar("SELECT CAST(total(current_stock) AS INTEGER) FROM products"), -9);
    const auto pass = engineOf(b).syncOnce(*server);
    EXPECT_EQ(pass.pulled, 0);
    EXPECT_EQ(pass.setAside, (std::vector<shop_server::SetAsideCount>{{"T1", "waiting", 1}}));
}

// Pushes go in batches in the till's own order, and the server numbers them in that order;
// pulls in batches bring all of them.
TEST(SyncEngine, BatchesKeepTheTillsOrder) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    for (int i = 0; i < 10; ++i) a.move("p" + std::to_string(i % 3), "-1");
    auto server = shop.connect();
    auto tillA = engineOf(a, {3, 4, 4});
    auto tillB = engineOf(b, {3, 4, 4});
    EXPECT_EQ(tillA.push(*server), 10);
    EXPECT_EQ(shop.text("SELECT string_agg(till_seq::TEXT, ',' ORDER BY server_seq) FROM ambrel.events"),
              "1,2,3,4,5,6,7,8,9,10");
    EXPECT_EQ(a.text("SELECT group_concat(till_seq) FROM (SELECT till_seq FROM outbox_events ORDER BY server_seq)"),
              "1,2,3,4,5,6,7,8,9,10");
    EXPECT_EQ(tillB.pull(*server), 10);
    EXPECT_EQ(b.scalar("SELECT last_pulled_server_seq FROM sync_state"),
              shop.scalar("SELECT max(server_seq) FROM ambrel.events"));
    tillA.syncOnce(*server);
    expectConverged(shop, {&a, &b}, 10);
}

// The connection is cut after the server committed a batch and before the till marked it
// sent, 100 times; the till then either pushes again or first pulls its own events back.
// Nothing exists twice anywhere.
TEST(SyncEngine, ACutAfterTheServersCommitNeverDoublesAnEvent) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    auto cutting = engineOf(a);
    cutting.afterServerCommit = [](PgConnection& server) {
        server.close();
        throw ServerError(ServerErrorKind::unreachable, "cut");
    };
    auto tillA = engineOf(a);
    for (int i = 0; i < 100; ++i) {
        a.move("tea", "-1");
        if (i % 7 == 0) a.move("cake", "-2");
        auto server = shop.connect();
        try {
            cutting.push(*server);
            ADD_FAILURE() << "the cut was not felt";
        } catch (const ServerError& error) {
            EXPECT_EQ(error.kind(), ServerErrorKind::unreachable);
        }
        ASSERT_GT(a.scalar("SELECT count(*) FROM outbox_events WHERE server_seq IS NULL"), 0);
        auto again = shop.connect();
        if (i % 2 == 0) {
            tillA.syncOnce(*again);
        } else {
            EXPECT_EQ(tillA.pull(*again), i % 7 == 0 ? 2 : 1);
            EXPECT_EQ(tillA.push(*again), 0) << "the pull marked them sent";
        }
        ASSERT_EQ(a.scalar("SELECT count(*) FROM outbox_events WHERE server_seq IS NULL"), 0) << i;
        ASSERT_EQ(shop.scalar("SELECT count(*) FROM ambrel.events"), a.scalar("SELECT count(*) FROM outbox_events"));
    }
    auto server = shop.connect();
    engineOf(b).syncOnce(*server);
    EXPECT_EQ(shop.text("SELECT quantity::BIGINT FROM ambrel.product_stock WHERE product = 'tea'"), "-100");
    EXPECT_EQ(shop.text("SELECT quantity::BIGINT FROM ambrel.product_stock WHERE product = 'cake'"), "-30");
    expectConverged(shop, {&a, &b}, 115);
}

// A till restored from a backup older than some of its pushes: nothing is sent twice, the
// events it had sent after the backup come back from the server, and no number or sequence
// is given twice: the counters kept beside the file go past the restored ones at once, and a
// till without them (restored on another computer) catches up from its own events on the
// server before it numbers anything.
TEST(SyncEngine, ARestoredOlderBackupGetsItsLaterEventsBackAndSendsNothingTwice) {
    for (const bool nextNumbersKept : {true, false}) {
        SCOPED_TRACE(nextNumbersKept ? "counters kept beside the file" : "counters lost with the computer");
        Shop shop;
        Till a("till-a", "T1");
        a.move("tea", "-1");
        a.move("tea", "-1");
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("backup.db"));
        a.backupTo(backup);  // both events unsent in the copy
        auto server = shop.connect();
        auto tillA = engineOf(a);
        tillA.syncOnce(*server);
        const std::string later = a.move("cake", "-5");
        tillA.syncOnce(*server);
        ASSERT_EQ(shop.scalar("SELECT count(*) FROM ambrel.events"), 3);

        a.restoreFrom(backup);
        ASSERT_EQ(a.scalar("SELECT count(*) FROM outbox_events WHERE server_seq IS NULL"), 2);
        ASSERT_EQ(a.scalar("SELECT count(*) FROM sales"), 2);
        if (!nextNumbersKept) {
            ASSERT_TRUE(QFile::remove(a.path() + QStringLiteral(".till-counters")));
            const auto pass = tillA.syncOnce(*server);
            EXPECT_EQ(pass.pushed, 2);
        }
        a.move("tea", "-1");
        EXPECT_EQ(a.text("SELECT number FROM sales WHERE number NOT IN ('T1-000001', 'T1-000002', 'T1-000003')"),
                  "T1-000004");
        EXPECT_EQ(a.scalar("SELECT max(till_seq) FROM outbox_events"), 4);
        tillA.syncOnce(*server);
        EXPECT_EQ(shop.scalar("SELECT count(*) FROM ambrel.events"), 4);
        EXPECT_EQ(shop.text("SELECT string_agg(till_seq::TEXT, ',' ORDER BY till_seq) FROM ambrel.events"), "1,2,3,4");
        EXPECT_EQ(a.text("SELECT group_concat(event_id) FROM applied_events"), later);
        EXPECT_EQ(a.text("SELECT group_concat(number, ',') FROM (SELECT number FROM sales ORDER BY number)"),
                  "T1-000001,T1-000002,T1-000003,T1-000004");
        EXPECT_EQ(a.text("SELECT CAST(current_stock AS INTEGER) FROM products WHERE id = 'cake'"), "-5");
        expectConverged(shop, {&a}, 4);
    }
}

// A till restored from an older copy on another computer (its counters' copy beside the file
// lost) gives no purchase-order number twice: the server keeps the highest it holds from
// each till, and the till catches up to it before it numbers the next order.
TEST(SyncEngine, ARestoredTillWithoutItsCountersGivesNoPurchaseOrderNumberTwice) {
    Shop shop;
    Till a("till-a", "T1");
    QTemporaryDir dir;
    const QString backup = dir.filePath(QStringLiteral("backup.db"));
    a.backupTo(backup);
    purchasing::PurchaseOrderDatasource orders(a.shared());
    const auto draft = [&orders] {
        const auto made = TestEnv::wait(orders.createDrafts(
            {purchasing::OrderInput{QStringLiteral("sup"), {}, {{QStringLiteral("tea"), 5, 1.25}}}}));
        ASSERT_TRUE(made.isSuccess());
    };
    draft();
    draft();
    auto server = shop.connect();
    auto tillA = engineOf(a);
    tillA.syncOnce(*server);
    EXPECT_EQ(shop.text("SELECT highest FROM ambrel.till_numbers WHERE entity = 'purchase_order'"), "2");

    a.restoreFrom(backup);
    ASSERT_TRUE(QFile::remove(a.path() + QStringLiteral(".till-counters")));
    tillA.syncOnce(*server);
    draft();
    EXPECT_EQ(a.text("SELECT group_concat(number, ',') FROM (SELECT number FROM purchase_orders ORDER BY number)"),
              "T1-000001,T1-000002,T1-000003");
    tillA.syncOnce(*server);
    EXPECT_EQ(shop.text("SELECT highest FROM ambrel.till_numbers WHERE entity = 'purchase_order'"), "3");
    expectConverged(shop, {&a}, 3);
}

// Offline, a push fails with the kind that says so and leaves the till's events as they were;
// once the server is back they go.
TEST(SyncEngine, AStoppedServerLeavesTheOutboxAsItWas) {
    Shop shop;
    Till a("till-a", "T1");
    auto tillA = engineOf(a);
    auto server = shop.connect();
    shop.server.stop(true);
    a.move("tea", "-1");
    try {
        tillA.syncOnce(*server);
        ADD_FAILURE() << "a stopped server took the push";
    } catch (const ServerError& error) {
        EXPECT_EQ(error.kind(), ServerErrorKind::unreachable);
    }
    EXPECT_EQ(a.scalar("SELECT count(*) FROM outbox_events WHERE server_seq IS NULL"), 1);
    shop.server.start();
    auto back = shop.connect();
    EXPECT_EQ(tillA.syncOnce(*back).pushed, 1);
    expectConverged(shop, {&a}, 1);
}

// In the program the sync's work runs on the database worker that every page uses; the
// events it marks are those of that file.
TEST(SyncEngine, RunsOnTheApplicationsDatabaseWorker) {
    Shop shop;
    TestDatabase db;
    db.exec("CREATE TABLE IF NOT EXISTS till (till_id TEXT NOT NULL, till_code TEXT NOT NULL DEFAULT 'T1',"
            " joined INTEGER NOT NULL DEFAULT 0);"
            "CREATE TABLE IF NOT EXISTS outbox_events (till_seq INTEGER PRIMARY KEY, event_id TEXT NOT NULL UNIQUE,"
            " till_id TEXT NOT NULL, kind TEXT NOT NULL, payload TEXT NOT NULL, local_time TEXT NOT NULL,"
            " server_seq INTEGER);"
            "INSERT INTO till (till_id) SELECT 'till-a' WHERE NOT EXISTS (SELECT 1 FROM till);"
            "UPDATE till SET till_id = 'till-a', till_code = 'T1';"
            "INSERT INTO outbox_events (till_seq, event_id, till_id, kind, payload, local_time) VALUES "
            "(1, '00000000-0000-7000-8000-000000000001', 'till-a', 'product.upsert', "
            "'{\"entity\":\"product\",\"op\":\"upsert\",\"uid\":\"tea\","
            "\"state\":{\"name\":\"Tea\"},\"movements\":[{\"product\":\"tea\",\"delta\":\"12\"}]}', "
            "'2026-12-17T10:00:00+02:00')");
    SyncEngine engine(shop_server::databaseRunner(db.shared()), nullptr);
    auto server = shop.connect();
    const auto pass = engine.syncOnce(*server);
    EXPECT_EQ(pass.pushed, 1);
    EXPECT_EQ(pass.waiting, 0);
    EXPECT_EQ(db.scalar("SELECT server_seq FROM outbox_events"), shop.text("SELECT server_seq FROM ambrel.events"));
    EXPECT_EQ(shop.text("SELECT state->>'name' FROM ambrel.entity_states WHERE entity = 'product' AND uid = 'tea'"),
              "Tea");
    EXPECT_EQ(shop.text("SELECT quantity::BIGINT FROM ambrel.product_stock"), "12");
}

// One till's clock is three days ahead: its events keep its own order, and which catalogue
// change wins is the server's order, not the clocks'.
TEST(SyncEngine, AWrongClockChangesNeitherOrderNorTheWinner) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    b.clockSkewSeconds = 3 * 24 * 3600;
    auto server = shop.connect();
    auto tillA = engineOf(a);
    auto tillB = engineOf(b);
    b.rename("tea", "Tea (B)");
    b.move("tea", "-1");
    tillB.syncOnce(*server);
    a.move("tea", "-2");
    a.rename("tea", "Tea (A)");
    tillA.syncOnce(*server);
    tillB.syncOnce(*server);

    EXPECT_EQ(shop.text("SELECT string_agg(till_seq::TEXT, ',' ORDER BY server_seq) FROM ambrel.events "
                        "WHERE till_id = 'till-b'"),
              "1,2");
    EXPECT_EQ(
        shop.text(
            "SELECT state->'product'->>'name' FROM ambrel.entity_states WHERE entity = 'product' AND uid = 'tea'"),
        "Tea (A)");
    for (Till* till : {&a, &b}) EXPECT_EQ(till->text("SELECT name FROM products WHERE id = 'tea'"), "Tea (A)");
    EXPECT_EQ(shop.text("SELECT till_id FROM ambrel.events WHERE server_seq = "
                        "(SELECT server_seq FROM ambrel.entity_states WHERE entity = 'product' AND uid = 'tea')"),
              "till-a");
    expectConverged(shop, {&a, &b}, 4);
}
