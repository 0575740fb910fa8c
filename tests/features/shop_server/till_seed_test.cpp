#include "core/database/database_service.h"
#include "core/database/eta_journal.h"
#include "core/database/tax_journal.h"
#include "features/shop_server/data/services/till_join.h"
#include "features/shop_server/data/sync/sync_engine.h"
#include "shop_fixture.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <QJsonObject>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using shop_fixture::expectConverged;
using shop_fixture::Shop;
using shop_fixture::Till;
using shop_server::PgConnection;
using shop_server::ServerError;
using shop_server::ServerErrorKind;
using shop_server::SyncEngine;

namespace {

// A shop that sold on this till alone before its writes left events: settings, a unit, a
// category, a supplier, two products, a receipt (after which the cake's cost changed), an
// adjustment, a sale and a refunded sale, all written as rows only.
const char* const kOldShop = R"sql(
INSERT INTO settings (id, store_name, currency, currency_symbol, tax_enabled, tax_percentage)
    VALUES (1, 'Corner Shop', 'EGP', 'E£', 1, 14);
INSERT INTO units (name, symbol) VALUES ('Piece', 'pc');
INSERT INTO categories (name) VALUES ('Drinks');
INSERT INTO suppliers (id, company_name, phone, created_at, updated_at)
    VALUES ('sup-old', 'Old Wholesale', '0111', '2025-01-02 09:00:00', '2025-01-02 09:00:00');
INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, current_stock, created_at,
    updated_at) SELECT 'old-tea', 'Old tea', 'OT', c.id, u.id, 1.5, 3, 16.5, '2025-01-02 09:00:00',
    '2025-01-02 09:00:00' FROM categories c, units u;
INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, current_stock, created_at,
    updated_at) SELECT 'old-cake', 'Old cake', 'OC', c.id, u.id, 2, 4, 5, '2025-01-02 09:00:00',
    '2025-01-02 09:00:00' FROM categories c, units u;
INSERT INTO stock_entries (id, supplier_id, total_items, total_quantity, total_cost, created_at, receipt_date,
    updated_at, number, till_id) SELECT 'rc-old', 'sup-old', 2, 25, 38.75, '2025-01-03 10:00:00',
    '2025-01-03 10:00:00', '2025-01-03 10:00:00', 'T1-000001', till_id FROM till;
INSERT INTO stock_entry_items (id, stock_entry_id, product_id, quantity, cost_price, total) VALUES
    ('rci-1', 'rc-old', 'old-tea', 20, 1.5, 30), ('rci-2', 'rc-old', 'old-cake', 5, 1.75, 8.75);
INSERT INTO sales (id, total_items, total_quantity, subtotal, total_amount, created_at, updated_at, payment_method,
    cashier_name, status, number, till_id) SELECT 's-old-1', 1, 2.5, 7.5, 7.5, '2025-01-04 11:00:00',
    '2025-01-04 11:00:00', 'cash', 'Mona', 'completed', 'T1-000001', till_id FROM till;
INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale)
    VALUES ('si-old-1', 's-old-1', 'old-tea', 2.5, 3, 7.5, 1.5);
INSERT INTO sale_payments (id, sale_id, method, amount, tendered) VALUES ('sp-old-1', 's-old-1', 'cash', 7.5, 10);
INSERT INTO sales (id, total_items, total_quantity, subtotal, total_amount, created_at, updated_at, payment_method,
    cashier_name, status, number, till_id, refund_number) SELECT 's-old-2', 1, 1, 4, 4, '2025-01-05 12:00:00',
    '2025-01-05 12:30:00', 'card', 'Mona', 'refunded', 'T1-000002', till_id, 'T1-000001' FROM till;
INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale)
    VALUES ('si-old-2', 's-old-2', 'old-cake', 1, 4, 4, 2);
INSERT INTO sale_payments (id, sale_id, method, amount) VALUES ('sp-old-2', 's-old-2', 'card', 4);
INSERT INTO stock_adjustments (id, reason, total_items, total_quantity, total_inventory_value_change, status,
    created_at, updated_at, number, till_id) SELECT 'adj-old', 'damaged', 1, 1, -1.5, 'completed',
    '2025-01-06 08:00:00', '2025-01-06 08:00:00', 'T1-000001', till_id FROM till;
INSERT INTO stock_adjustment_items (id, stock_adjustment_id, product_id, current_stock, adjustment_quantity,
    new_stock, cost_price, inventory_value_change) VALUES ('adi-old', 'adj-old', 'old-tea', 18, -1, 17, 1.5, -1.5);
-- The counters as the upgrade that numbered these rows left them.
UPDATE till SET next_sale_number = 3, next_refund_number = 2, next_receipt_number = 2, next_adjustment_number = 2;
)sql";

void write(Till& till, const std::string& sql) {
    TestEnv::wait(till.service().run([sql](SQLite::Database& db) {
        db.exec(sql);
        return true;
    }));
}

}  // namespace

// A till that sold alone before its writes left events joins: its rows go to the server in
// parts while the counter goes on selling, a cut after the server's commit sends nothing
// twice, and a new till that joins afterwards holds the whole shop: the old sales, the
// receipt's cost as the product's, the settings, and every product's stock.
TEST(TillSeed, ASingleTillShopBecomesASharedOneWithNothingLost) {
    Shop shop;
    Till a("till-a", "T1", Till::Start::ownRows);
    write(a, kOldShop);
    // Sold after the till began to write events: an event that names an old product.
    a.move("old-tea", "-1");

    auto server = shop.connect();
    SyncEngine cutting(a.runner(), a.applier(), {2, 3, 3});
    int parts = 0;
    cutting.afterServerCommit = [&](PgConnection& connection) {
        ++parts;
        // The counter sells between two parts.
        if (parts == 2) a.move("old-cake", "-1");
        if (parts == 4) {
            connection.close();
            throw ServerError(ServerErrorKind::unreachable, "cut");
        }
    };
    EXPECT_THROW(cutting.syncOnce(*server), ServerError);
    EXPECT_EQ(a.scalar("SELECT count(*) FROM outbox_events WHERE server_seq IS NOT NULL"), 0)
        << "the till's own events wait for its rows";

    auto again = shop.connect();
    SyncEngine tillA(a.runner(), a.applier(), {2, 3, 3});
    tillA.syncOnce(*again);
    // Settings, unit, category, supplier, 2 products, receipt, the cake's cost, adjustment,
    // 2 sales; then the 2 sales made since.
    EXPECT_EQ(shop.scalar("SELECT count(*) FROM ambrel.events WHERE till_seq = 0"), 11);
    EXPECT_EQ(a.scalar("SELECT count(*) FROM applied_events"), 11);

    Till b("till-b", "T2", Till::Start::ownRows);
    SyncEngine tillB(b.runner(), b.applier(), {2, 3, 3});
    EXPECT_EQ(tillB.syncOnce(*again).pushed, 0) << "an empty till sends nothing";
    tillA.syncOnce(*again);

    EXPECT_EQ(b.text("SELECT group_concat(id || ' ' || number || ' ' || status, ',') FROM "
                     "(SELECT * FROM sales WHERE id LIKE 's-old-%' ORDER BY id)"),
              "s-old-1 T1-000001 completed,s-old-2 T1-000002 refunded");
    EXPECT_EQ(b.text("SELECT printf('%.2f %.2f', cost_price, current_stock) FROM products WHERE id = 'old-cake'"),
              "2.00 4.00");
    EXPECT_EQ(b.text("SELECT printf('%.2f', current_stock) FROM products WHERE id = 'old-tea'"), "15.50");
    EXPECT_EQ(b.text("SELECT store_name || ' ' || tax_enabled FROM settings"), "Corner Shop 1");
    EXPECT_EQ(b.text("SELECT number FROM stock_entries WHERE id = 'rc-old'"), "T1-000001");
    EXPECT_EQ(b.text("SELECT status FROM stock_adjustments WHERE id = 'adj-old'"), "completed");
    EXPECT_EQ(b.text("SELECT u.name || '/' || c.name FROM products p JOIN units u ON u.id = p.unit_id "
                     "JOIN categories c ON c.id = p.category_id WHERE p.id = 'old-tea'"),
              "Piece/Drinks");
    expectConverged(shop, {&a, &b}, 13);
}

// The documents a till issued before its writes left events (tax invoices, a credit note, an
// e-receipt) go to the server with its rows, each as the event its issue would carry now, so
// the server holds every document of the shop; a till that joins later holds its own
// journals only.
TEST(TillSeed, DocumentsIssuedBeforeTheTillJoinedGoToTheServerToo) {
    Shop shop;
    Till a("till-a", "T1", Till::Start::ownRows);
    write(a, kOldShop);
    TestEnv::wait(a.service().run([](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        const QDateTime at(QDate(2025, 1, 4), QTime(11, 0));
        TaxJournal::issue(db, TaxJournal::Kind::invoice, QStringLiteral("s-old-1"), {},
                          QJsonObject{{QStringLiteral("total"), QStringLiteral("7.50")},
                                      {QStringLiteral("includingVat"), QStringLiteral("7.50")},
                                      {QStringLiteral("vat"), QStringLiteral("0.00")}},
                          at);
        const auto invoice = TaxJournal::issue(db, TaxJournal::Kind::invoice, QStringLiteral("s-old-2"), {},
                                               QJsonObject{{QStringLiteral("total"), QStringLiteral("4.00")},
                                                           {QStringLiteral("includingVat"), QStringLiteral("4.00")},
                                                           {QStringLiteral("vat"), QStringLiteral("0.00")}},
                                               at);
        TaxJournal::issue(db, TaxJournal::Kind::creditNote, QStringLiteral("s-old-2"), invoice.uuid,
                          QJsonObject{{QStringLiteral("total"), QStringLiteral("-4.00")}}, at.addSecs(1800));
        EtaReceipt::Input receipt;
        receipt.receiptNumber = QStringLiteral("T1-000001");
        receipt.issuedAt = at;
        receipt.seller = {QStringLiteral("100200300"), QStringLiteral("0"), QStringLiteral("Corner Shop"),
                          QStringLiteral("T1")};
        receipt.lines.push_back({QStringLiteral("OT"), QStringLiteral("Old tea"), 2.5, 300, 750, 0});
        EtaJournal::issue(db, QStringLiteral("s-old-1"), receipt);
        transaction.commit();
        return true;
    }));
    auto server = shop.connect();
    SyncEngine tillA(a.runner(), a.applier(), {2, 3, 3});
    tillA.syncOnce(*server);

    EXPECT_EQ(shop.text("SELECT string_agg(kind, ',' ORDER BY server_seq) FROM ambrel.events WHERE kind LIKE "
                        "'%.issue'"),
              "tax_document.issue,tax_document.issue,tax_document.issue,e_receipt.issue");
    EXPECT_EQ(shop.text("SELECT string_agg(state->>'hash', ',' ORDER BY (state->>'sequence')::INTEGER) FROM "
                        "ambrel.entity_states WHERE entity = 'tax_document'"),
              a.text("SELECT group_concat(hash, ',') FROM (SELECT hash FROM tax_documents WHERE kind <> 'restore' "
                     "ORDER BY sequence)"));
    EXPECT_EQ(shop.text("SELECT state->>'receipt_number' || ' ' || (state->>'uuid') FROM ambrel.entity_states "
                        "WHERE entity = 'e_receipt'"),
              a.text("SELECT receipt_number || ' ' || uuid FROM eta_receipts"));

    Till b("till-b", "T2", Till::Start::ownRows);
    SyncEngine tillB(b.runner(), b.applier(), {2, 3, 3});
    tillB.syncOnce(*server);
    tillA.syncOnce(*server);
    EXPECT_EQ(b.scalar("SELECT count(*) FROM tax_documents WHERE kind <> 'restore'"), 0);
    EXPECT_EQ(b.scalar("SELECT count(*) FROM eta_receipts"), 0);
    expectConverged(shop, {&a, &b}, 15);
}

// A till that leaves its shop server and joins another shop's server sends the new one all
// it holds, its rows and its own events, and takes that server's events from the first;
// leaving and joining its own shop's server again sends nothing twice.
TEST(TillSeed, ATillJoiningAnotherShopSendsItEverythingAndRejoiningItsOwnSendsNothingAgain) {
    Shop first;
    Shop second;
    Till a("till-a", "T1", Till::Start::ownRows);
    write(a, kOldShop);
    a.move("old-tea", "-1");
    const auto join = [&a](Shop& shop) {
        const auto checked = shop_server::checkServer(shop.tillAddress());
        ASSERT_FALSE(checked.problem.has_value());
        TestEnv::wait(a.service().run([shopId = checked.shopId](SQLite::Database& db) {
            shop_server::leaveTill(db);
            shop_server::joinTill(db, QStringLiteral("T1"), shopId);
            return true;
        }));
    };
    join(first);
    auto toFirst = first.connect();
    SyncEngine tillA(a.runner(), a.applier());
    tillA.syncOnce(*toFirst);
    ASSERT_EQ(first.scalar("SELECT count(*) FROM ambrel.events"), 12);

    join(first);
    EXPECT_EQ(tillA.syncOnce(*toFirst).pushed, 0);
    EXPECT_EQ(first.scalar("SELECT count(*) FROM ambrel.events"), 12);

    join(second);
    auto toSecond = second.connect();
    const auto pass = tillA.syncOnce(*toSecond);
    EXPECT_EQ(pass.pushed, 12);
    EXPECT_EQ(pass.waiting, 0);
    EXPECT_EQ(second.scalar("SELECT count(*) FROM ambrel.events WHERE till_seq = 0"), 11);
    EXPECT_EQ(second.text("SELECT quantity::NUMERIC(10, 2)::TEXT FROM ambrel.product_stock WHERE product = "
                          "'old-tea'"),
              "15.50");
    EXPECT_EQ(a.scalar("SELECT last_pulled_server_seq FROM sync_state"),
              second.scalar("SELECT max(server_seq) FROM ambrel.events"));
    Till b("till-b", "T2", Till::Start::ownRows);
    SyncEngine(b.runner(), b.applier()).syncOnce(*toSecond);
    EXPECT_EQ(b.text("SELECT group_concat(id, ',') FROM (SELECT id FROM sales WHERE id LIKE 's-old-%' ORDER BY id)"),
              "s-old-1,s-old-2");
    expectConverged(second, {&a, &b}, 12);
    EXPECT_EQ(first.scalar("SELECT count(*) FROM ambrel.events"), 12);
}

// A second till that sold on its own before joining a shop that already has a server: its
// rows go too and its old sales show on the first till; it takes the shop's settings, and a
// code both tills gave to different products stays on one of them everywhere, for the shop
// to check.
TEST(TillSeed, ATillWithRowsOfItsOwnJoiningAShopKeepsThemAndTakesTheShopsSettings) {
    Shop shop;
    Till a("till-a", "T1", Till::Start::ownRows);
    write(a, kOldShop);
    Till c("till-c", "T3", Till::Start::ownRows);
    write(c, R"sql(
INSERT INTO settings (id, store_name) VALUES (1, 'Branch');
INSERT INTO units (name, symbol) VALUES ('Box', 'bx');
INSERT INTO categories (name) VALUES ('Snacks');
INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, current_stock, created_at,
    updated_at) SELECT 'c-chips', 'Chips', 'OT', c.id, u.id, 1, 2, 9, '2025-02-01 09:00:00', '2025-02-01 09:00:00'
    FROM categories c, units u;
INSERT INTO sales (id, total_items, total_quantity, subtotal, total_amount, created_at, updated_at, payment_method,
    status, number, till_id) SELECT 's-branch', 1, 1, 2, 2, '2025-02-02 10:00:00', '2025-02-02 10:00:00', 'cash',
    'completed', 'T3-000001', till_id FROM till;
INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale)
    VALUES ('si-branch', 's-branch', 'c-chips', 1, 2, 2, 1);
)sql");

    auto server = shop.connect();
    SyncEngine tillA(a.runner(), a.applier());
    SyncEngine tillC(c.runner(), c.applier());
    tillA.syncOnce(*server);
    tillC.syncOnce(*server);
    tillA.syncOnce(*server);

    EXPECT_EQ(shop.scalar("SELECT count(*) FROM ambrel.events WHERE kind = 'settings.upsert'"), 1);
    for (Till* till : {&a, &c}) {
        SCOPED_TRACE(till->code);
        EXPECT_EQ(till->text("SELECT store_name FROM settings"), "Corner Shop");
        EXPECT_EQ(till->text("SELECT group_concat(id, ',') FROM (SELECT id FROM sales ORDER BY id)"),
                  "s-branch,s-old-1,s-old-2");
        EXPECT_EQ(till->text("SELECT group_concat(name, ',') FROM (SELECT name FROM units ORDER BY name)"),
                  "Box,Piece");
        // "c-chips" sorts first: it keeps the code on every till.
        EXPECT_EQ(till->text("SELECT group_concat(id || '=' || COALESCE(sku, '-'), ',') FROM "
                             "(SELECT id, sku FROM products ORDER BY id)"),
                  "c-chips=OT,old-cake=OC,old-tea=-");
        EXPECT_EQ(till->scalar("SELECT count(*) FROM sync_problems WHERE kind = 'code_taken'"), 1);
    }
    expectConverged(shop, {&a, &c});
}

// A till joining a shop pulls it in batches: each batch reports how many it applied of what
// the server held when the pull began, and a stop asked between batches ends the pull there;
// the next pull goes on from where it stopped.
TEST(TillSeed, AJoiningTillsPullReportsItsProgressAndStopsBetweenBatches) {
    Shop shop;
    Till a("till-a", "T1", Till::Start::ownRows);
    write(a, "INSERT INTO units (name, symbol) VALUES ('Piece', 'pc'); INSERT INTO categories (name) VALUES ('Shop');"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 48) "
             "INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price, current_stock) "
             "SELECT 'p-' || i, 'P ' || i, c.id, u.id, 1, 2, i FROM n, categories c, units u");
    auto server = shop.connect();
    SyncEngine(a.runner(), a.applier()).syncOnce(*server);
    ASSERT_EQ(shop.scalar("SELECT count(*) FROM ambrel.events"), 50);

    Till b("till-b", "T2", Till::Start::ownRows);
    SyncEngine tillB(b.runner(), b.applier(), {500, 10, 10});
    std::vector<std::pair<long long, long long>> seen;
    tillB.pullProgress = [&seen](long long applied, long long total) { seen.emplace_back(applied, total); };
    tillB.stopRequested = [&seen] { return seen.size() == 3; };
    EXPECT_EQ(tillB.syncOnce(*server).pulled, 30);
    EXPECT_EQ(seen, (std::vector<std::pair<long long, long long>>{{10, 50}, {20, 50}, {30, 50}}));
    EXPECT_EQ(b.scalar("SELECT count(*) FROM applied_events"), 30);

    seen.clear();
    tillB.stopRequested = nullptr;
    EXPECT_EQ(tillB.pull(*server), 20);
    EXPECT_EQ(seen, (std::vector<std::pair<long long, long long>>{{10, 20}, {20, 20}}));
    expectConverged(shop, {&a, &b}, 50);
}
