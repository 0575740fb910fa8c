#include "core/database/schema.h"
#include "core/database/search_fold_function.h"
#include "core/sync/apply_event.h"
#include "core/sync/row_state.h"
#include "core/sync/till_write.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <nlohmann/json.hpp>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// One write of the source till through TillWrite: its rows, then its event.
void write(TestDatabase& db, const std::function<void(SQLite::Database&, till_sync::TillWrite&)>& work) {
    TestEnv::wait(db.service().run([&work](SQLite::Database& c) {
        SQLite::Transaction transaction(c);
        till_sync::TillWrite till(c);
        work(c, till);
        till.commit(transaction);
        return true;
    }));
}

// The source till's events in its order, each with the row it changes.
struct Written {
    till_sync::Event event;
    std::string row;
};

std::vector<Written> eventsOf(TestDatabase& db) {
    return TestEnv::wait(db.service().run([](SQLite::Database& c) {
        std::vector<Written> events;
        SQLite::Statement rows(c, "SELECT event_id, till_id, till_seq, kind, payload, local_time, "
                                  "COALESCE(json_extract(payload, '$.state.sale.id'), json_extract(payload, '$.uid')) "
                                  "FROM outbox_events ORDER BY till_seq");
        while (rows.executeStep())
            events.push_back(
                {{rows.getColumn(0).getString(), rows.getColumn(2).getInt64(), rows.getColumn(1).getString(),
                  rows.getColumn(2).getInt64(), rows.getColumn(3).getString(), rows.getColumn(4).getString(),
                  rows.getColumn(5).getString()},
                 rows.getColumn(6).getString()});
        return events;
    }));
}

// A catalogue, a receipt, a sale and its refund, then a category renamed and a price changed:
// products name their category and unit, the documents their products and supplier.
std::vector<Written> shopHistory(TestDatabase& source) {
    const auto product = [](SQLite::Database& c, const std::string& id) {
        return Json{{"product", till_sync::RowState::one(c, "products", "id", id)},
                    {"values", Json::array()},
                    {"options", Json::array()}};
    };
    write(source, [](SQLite::Database& c, till_sync::TillWrite& till) {
        c.exec("INSERT INTO categories (name, uid) VALUES ('Drinks', 'cat-a')");
        till.append("category", "upsert", "cat-a", till_sync::RowState::one(c, "categories", "uid", "cat-a"));
    });
    write(source, [](SQLite::Database& c, till_sync::TillWrite& till) {
        c.exec("INSERT INTO units (name, symbol, uid) VALUES ('Piece', 'pc', 'unit-a')");
        till.append("unit", "upsert", "unit-a", till_sync::RowState::one(c, "units", "uid", "unit-a"));
    });
    write(source, [](SQLite::Database& c, till_sync::TillWrite& till) {
        c.exec("INSERT INTO suppliers (id, company_name) VALUES ('sup-a', 'Wholesale')");
        till.append("supplier", "upsert", "sup-a", till_sync::RowState::one(c, "suppliers", "id", "sup-a"));
    });
    for (const char* id : {"p1", "p2"})
        write(source, [&product, id](SQLite::Database& c, till_sync::TillWrite& till) {
            SQLite::Statement insert(c, "INSERT INTO products (id, name, category_id, unit_id, cost_price, "
                                        "selling_price) VALUES (?1, ?1, (SELECT id FROM categories WHERE uid = "
                                        "'cat-a'), (SELECT id FROM units WHERE uid = 'unit-a'), 1, 2)");
            insert.bind(1, id);
            insert.exec();
            till.append("product", "upsert", id, product(c, id));
        });
    write(source, [](SQLite::Database& c, till_sync::TillWrite& till) {
        c.exec("INSERT INTO stock_entries (id, supplier_id) VALUES ('r1', 'sup-a'); "
               "INSERT INTO stock_entry_items (id, stock_entry_id, product_id, quantity, cost_price, total) VALUES "
               "('ri1', 'r1', 'p1', 10, 1, 10), ('ri2', 'r1', 'p2', 5, 1.5, 7.5); "
               "UPDATE products SET current_stock = current_stock + 10 WHERE id = 'p1'; "
               "UPDATE products SET current_stock = current_stock + 5 WHERE id = 'p2'");
        till.append("stock_receipt", "upsert", "r1",
                    Json{{"receipt", till_sync::RowState::one(c, "stock_entries", "id", "r1")},
                         {"items", till_sync::RowState::many(c, "stock_entry_items", "stock_entry_id", "r1")}});
    });
    write(source, [](SQLite::Database& c, till_sync::TillWrite& till) {
        c.exec("INSERT INTO sales (id, total_items, total_quantity, subtotal, total_amount) VALUES "
               "('s1', 1, 3, 6, 6); INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total) "
               "VALUES ('si1', 's1', 'p1', 3, 2, 6); INSERT INTO sale_payments (id, sale_id, method, amount) VALUES "
               "('sp1', 's1', 'cash', 6); UPDATE products SET current_stock = current_stock - 3 WHERE id = 'p1'");
        till.append("sale", "upsert", "s1", till_sync::RowState::sale(c, "s1"));
    });
    write(source, [](SQLite::Database& c, till_sync::TillWrite& till) {
        c.exec("INSERT INTO sale_refunds (id, sale_id, created_at, subtotal, total_amount) VALUES "
               "('rf1', 's1', '2026-12-01 10:00:00', 2, 2); INSERT INTO sale_refund_items (id, refund_id, "
               "sale_item_id, product_id, quantity, selling_price, total) VALUES ('rfi1', 'rf1', 'si1', 'p1', 1, 2, "
               "2); UPDATE products SET current_stock = current_stock + 1 WHERE id = 'p1'");
        till.append("refund", "upsert", "rf1", till_sync::RowState::sale(c, "s1"));
    });
    write(source, [](SQLite::Database& c, till_sync::TillWrite& till) {
        c.exec("UPDATE categories SET name = 'Hot drinks' WHERE uid = 'cat-a'");
        till.append("category", "upsert", "cat-a", till_sync::RowState::one(c, "categories", "uid", "cat-a"));
    });
    write(source, [&product](SQLite::Database& c, till_sync::TillWrite& till) {
        c.exec("UPDATE products SET selling_price = 2.5 WHERE id = 'p1'");
        till.append("product", "upsert", "p1", product(c, "p1"));
    });
    return eventsOf(source);
}

// The shop's rows as another till holds them, and what it still holds back.
std::string shopRows(SQLite::Database& c) {
    std::string rows;
    for (const char* sql :
         {"SELECT group_concat(uid || '=' || name, ' ') FROM categories WHERE uid IS NOT NULL",
          "SELECT group_concat(uid || '=' || name, ' ') FROM units WHERE uid IS NOT NULL",
          "SELECT group_concat(id || '=' || company_name, ' ') FROM suppliers",
          "SELECT group_concat(p.id || ':' || p.name || ':' || p.selling_price || ':' || p.cost_price || ':' || "
          "p.current_stock || ':' || c.uid || ':' || u.uid, ' ') FROM (SELECT * FROM products ORDER BY id) p JOIN "
          "categories c ON c.id = p.category_id JOIN units u ON u.id = p.unit_id",
          "SELECT group_concat(id || ':' || product_id || ':' || quantity, ' ') FROM (SELECT * FROM "
          "stock_entry_items ORDER BY id)",
          "SELECT group_concat(id || ':' || total_amount || ':' || status, ' ') FROM sales",
          "SELECT group_concat(id || ':' || quantity, ' ') FROM sale_items",
          "SELECT group_concat(id || ':' || amount, ' ') FROM sale_payments",
          "SELECT group_concat(id || ':' || total_amount, ' ') FROM sale_refunds",
          "SELECT group_concat(id || ':' || quantity, ' ') FROM sale_refund_items",
          "SELECT count(*) FROM applied_events", "SELECT count(*) FROM sync_parked"}) {
        SQLite::Statement query(c, sql);
        query.executeStep();
        rows += (query.getColumn(0).isNull() ? std::string("-") : query.getColumn(0).getString()) + "\n";
    }
    return rows;
}

// The events onto the empty till's file, in the order given, the server numbering them in
// that order; `cut` ends the first transaction (as a pull's batch, or the program closed) after
// so many events. Everything is taken back after, so the next order starts from the same file.
std::string applyInOrder(SQLite::Database& c, const std::vector<Written>& events, std::size_t cut) {
    c.exec("SAVEPOINT round");
    for (std::size_t from = 0; from < events.size(); from = std::max(cut, from + 1)) {
        const std::size_t to = from < cut ? std::min(cut, events.size()) : events.size();
        c.exec("SAVEPOINT part");
        {
            till_sync::Applier applier(c, "1.0");
            for (std::size_t i = from; i < to; ++i) {
                till_sync::Event event = events[i].event;
                event.serverSeq = static_cast<std::int64_t>(i) + 1;
                applier.take(event);
            }
        }
        c.exec("RELEASE part");
        if (to == events.size()) break;
    }
    std::string rows = shopRows(c);
    c.exec("ROLLBACK TO round");
    c.exec("RELEASE round");
    return rows;
}

// The empty till's file in memory, opened as the application opens it.
std::unique_ptr<SQLite::Database> emptyCopy(const std::string& emptyFile) {
    auto c = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    c->backup(emptyFile.c_str(), SQLite::Database::Load);
    c->exec("PRAGMA foreign_keys = ON");
    SearchFoldFunction::install(*c);
    // The sync's own tables made once: a table made inside each order would change the
    // schema, which every statement then reads again.
    till_sync::Applier(*c, "1.0").retrySetAside();
    for (const char* statement : Schema::refundReasons()) c->exec(statement);
    return c;
}

}  // namespace

// The server may hold one till's products before their category, a sale before its product,
// a refund before its sale: whatever the order (each row's own events in their order, as one
// till sends them), and wherever a pull's transaction ends, every event applies once its rows
// are here and the till ends with the rows and stock of the order they were written in.
TEST(ApplyOrder, AnyOrderOfTheServerEndsWithTheRowsAndStockOfTheWritersOrder) {
    TestDatabase source;
    TestDatabase empty;
    const std::vector<Written> history = shopHistory(source);
    ASSERT_EQ(history.size(), 10u);
    const std::string emptyFile = empty.path().toStdString();
    TestEnv::wait(empty.service().run([](SQLite::Database& c) {
        c.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        return true;
    }));

    const std::unique_ptr<SQLite::Database> till = emptyCopy(emptyFile);
    const std::string expected = applyInOrder(*till, history, history.size());
    EXPECT_NE(expected.find("p1:p1:2.5:1.0:8.0:cat-a:unit-a p2:p2:2.0:1.5:5.0:cat-a:unit-a"), std::string::npos)
        << expected;
    EXPECT_NE(expected.find("cat-a=Hot drinks"), std::string::npos) << expected;
    EXPECT_TRUE(expected.ends_with("\n10\n0\n")) << expected;

    std::mt19937 random(20261217);
    for (int round = 0; round < 1000; ++round) {
        std::vector<std::size_t> order(history.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        // Each row's events keep their order: the places its events took, in the writer's order.
        std::map<std::string, std::vector<std::size_t>> places;
        for (std::size_t place = 0; place < order.size(); ++place) places[history[order[place]].row].push_back(place);
        for (auto& [row, at] : places) {
            std::vector<std::size_t> own;
            for (std::size_t place : at) own.push_back(order[place]);
            std::sort(own.begin(), own.end());
            for (std::size_t i = 0; i < at.size(); ++i) order[at[i]] = own[i];
        }
        std::vector<Written> shuffled;
        for (std::size_t index : order) shuffled.push_back(history[index]);
        const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, history.size())(random);
        ASSERT_EQ(applyInOrder(*till, shuffled, cut), expected) << "round " << round << ", cut " << cut;
    }
}

// One event no till can apply stops nothing: an event of a kind a newer program writes and
// one whose payload is broken are set aside by reason, one waiting for a product is parked,
// and the events after them apply. A later program takes the set-aside ones again once.
TEST(ApplyOrder, EventsThatCannotApplyAreSetAsideAndALaterVersionTakesThemAgainOnce) {
    TestDatabase source;
    TestDatabase target;
    const std::vector<Written> history = shopHistory(source);
    std::vector<till_sync::Event> events;
    for (const Written& written : history) events.push_back(written.event);
    const auto extra = [&events](const std::string& id, const std::string& kind, const std::string& payload) {
        events.insert(events.begin() + 3, till_sync::Event{id, 0, "till-b", 1, kind, payload, "2026-12-01T10:00:00"});
    };
    extra("unknown", "voucher.issue", R"({"entity": "voucher", "op": "issue", "uid": "v1", "state": {}})");
    extra("broken", "category.upsert", R"({"entity": "category", "op": "upsert", "uid": )");
    extra("waits", "stock_receipt.upsert",
          Json{{"entity", "stock_receipt"},
               {"op", "upsert"},
               {"uid", "r9"},
               {"state",
                {{"receipt", {{"id", "r9"}, {"supplier_id", "sup-a"}}},
                 {"items",
                  {{{"id", "ri9"},
                    {"stock_entry_id", "r9"},
                    {"product_id", "p9"},
                    {"quantity", "1"},
                    {"cost_price", "1"},
                    {"total", "1"}}}}}},
               {"movements", {{{"product", "p9"}, {"delta", "1"}}}}}
              .dump());
    // This file's rule refuses the category's name; a newer program's file lifts it.
    extra("refused", "category.upsert",
          R"({"entity": "category", "op": "upsert", "uid": "cat-z", "state": {"name": "Forbidden", "uid": "cat-z"}})");
    target.exec("CREATE TRIGGER refuse_forbidden BEFORE INSERT ON categories WHEN NEW.name = 'Forbidden' "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");

    const auto run = [&target](const std::string& version, const std::function<void(till_sync::Applier&)>& work) {
        TestEnv::wait(target.service().run([&version, &work](SQLite::Database& c) {
            SQLite::Transaction transaction(c);
            till_sync::Applier applier(c, version);
            work(applier);
            transaction.commit();
            return true;
        }));
    };
    std::map<std::string, till_sync::Outcome> outcomes;
    run("1.0", [&](till_sync::Applier& applier) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            events[i].serverSeq = static_cast<std::int64_t>(i) + 1;
            outcomes[events[i].eventId] = applier.take(events[i]);
        }
    });
    EXPECT_EQ(outcomes["unknown"], till_sync::Outcome::setAside);
    EXPECT_EQ(outcomes["broken"], till_sync::Outcome::setAside);
    EXPECT_EQ(outcomes["refused"], till_sync::Outcome::setAside);
    EXPECT_EQ(outcomes["waits"], till_sync::Outcome::parked);
    EXPECT_EQ(target.scalar("SELECT count(*) FROM applied_events"), "10");
    EXPECT_EQ(target.scalar("SELECT current_stock FROM products WHERE id = 'p1'"), "8.0");
    EXPECT_EQ(target.scalar("SELECT group_concat(event_id || ':' || reason || ':' || version, ' ') FROM "
                            "(SELECT * FROM sync_parked ORDER BY reason, event_id)"),
              "unknown:newer_version:1.0 refused:refused:1.0 broken:unreadable:1.0 waits:waiting:1.0");
    EXPECT_EQ(target.scalar("SELECT waits_for FROM sync_parked WHERE event_id = 'waits'"), "products:p9");

    // The same program again tries nothing; a newer one, whose file takes the name, applies
    // the refused event and sets the others aside as its own, for good.
    int again = -1;
    run("1.0", [&again](till_sync::Applier& applier) { again = applier.retrySetAside(); });
    EXPECT_EQ(again, 0);
    target.exec("DROP TRIGGER refuse_forbidden");
    run("2.0", [&again](till_sync::Applier& applier) { again = applier.retrySetAside(); });
    EXPECT_EQ(again, 1);
    EXPECT_EQ(target.scalar("SELECT name FROM categories WHERE uid = 'cat-z'"), "Forbidden");
    EXPECT_EQ(target.scalar("SELECT group_concat(event_id || ':' || version, ' ') FROM "
                            "(SELECT * FROM sync_parked WHERE reason <> 'waiting' ORDER BY event_id)"),
              "broken:2.0 unknown:2.0");
    run("2.0", [&again](till_sync::Applier& applier) { again = applier.retrySetAside(); });
    EXPECT_EQ(again, 0);
}
