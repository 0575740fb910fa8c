/*
 * Checks that the stored per-product sale totals equal a fresh calculation from the sales and
 * their lines. A pair of queries turns both sides into one text, so a single string comparison
 * covers all products and columns. The tests change rows through an open database, reopen a file
 * whose table and triggers were dropped, and open a file while another connection holds the write
 * lock. The table is dropped through a separate SQLite connection, after the service has closed
 * the file.
 */
#include "core/database/database_service.h"
#include "core/logger/debug_logger.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The totals as the reports would compute them straight from the lines, beside the kept
// ones, one "product|units|revenue|known cost|unknown quantity|first line|last sold" row
// per product: the figures of completed sales, the first line and last sale of any.
const char* const kFromLines =
    "SELECT group_concat(r, ';') FROM (SELECT si.product_id || '|' || "
    "TOTAL(CASE WHEN c.id IS NOT NULL THEN si.quantity END) || '|' || TOTAL(CASE WHEN c.id IS NOT NULL THEN si.total END) || "
    "'|' || TOTAL(CASE WHEN c.id IS NOT NULL THEN si.quantity * si.cost_price_at_sale END) || '|' || "
    "TOTAL(CASE WHEN c.id IS NOT NULL AND si.cost_price_at_sale IS NULL THEN si.quantity END) || '|' || MIN(si.rowid) || '|' || "
    "(SELECT MAX(s.created_at) FROM sale_items l JOIN sales s ON s.id = l.sale_id WHERE l.product_id = si.product_id) "
    "AS r FROM sale_items si LEFT JOIN (SELECT id FROM sales WHERE status = 'completed') c ON c.id = si.sale_id "
    "GROUP BY si.product_id ORDER BY si.product_id)";
// The fields stand in the same order as above and are not rounded, which works because the amounts
// used here, such as 0.25 and 2.25, are exact in binary. TOTAL gives a real, so 3 units must read
// as 3.0 on this side too. After the first two sales the tea row begins tea|3.0|15.0|3.0|1.0.
const char* const kKept =
    "SELECT group_concat(r, ';') FROM (SELECT product_id || '|' || units_sold || '|' || revenue || '|' || "
    "known_cost || '|' || unknown_quantity || '|' || first_line || '|' || last_sold_at AS r "
    "FROM product_sales_totals ORDER BY product_id)";

// A total that fell back on the product cost of 2 for tea's uncosted line would show a known cost
// of 5 instead of 3.
void addCatalogue(TestDatabase& db) {
    db.exec(
        "INSERT INTO categories (id, name) VALUES (1, 'Food'); INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc');");
    for (const char* id : {"tea", "rice", "salt"})
        db.exec(
            std::string("INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price) VALUES ('") +
            id + "', '" + id + "', 1, 1, 2, 5)");
}

// The lines are a ready VALUES list pasted in as it is, so their fields must follow the column
// order below. The status is left to the column's default.
void addSale(TestDatabase& db, const std::string& sale, const std::string& createdAt, const std::string& lines) {
    db.exec("INSERT INTO sales (id, created_at) VALUES ('" + sale + "', '" + createdAt + "')");
    db.exec("INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale) "
            "VALUES " +
            lines);
}

}  // namespace

TEST(ProductSalesTotals, FollowEveryChangeOfTheSaleLines) {
    TestDatabase db;
    addCatalogue(db);
    addSale(db, "s1", "2026-03-01 10:00:00",
            "('l1', 's1', 'tea', 2, 5, 10, 1.5), ('l2', 's1', 'rice', 1.5, 4, 6, NULL), "
            "('l3', 's1', 'tea', 1, 5, 5, NULL)");
    addSale(db, "s2", "2026-03-02 10:00:00",
            "('l4', 's2', 'rice', 3, 4, 12, 2.25), ('l5', 's2', 'salt', 1, 1, 1, 0.5)");

    struct Step {
        const char* what;
        const char* sql;
    };
    // The steps build on one another, so their order matters. The empty SQL of the first compares
    // the state after the inserts alone.
    const Step steps[] = {
        {"inserted", ""},
        {"a sale deleted with its lines", "DELETE FROM sales WHERE id = 's2'"},
        {"a line moved to another product", "UPDATE sale_items SET product_id = 'salt' WHERE id = 'l3'"},
        {"a quantity and cost changed",
         "UPDATE sale_items SET quantity = 4, total = 20, cost_price_at_sale = 1 WHERE id = 'l1'"},
        {"the last line of a product deleted", "DELETE FROM sale_items WHERE id = 'l2'"},
        {"a later sale of a known product", "INSERT INTO sales (id, created_at) VALUES ('s3', '2026-03-05 08:00:00'); "
                                            "INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, "
                                            "total) VALUES ('l6', 's3', 'tea', 0.25, 8, 2)"},
        {"an earlier sale of a known product",
         "INSERT INTO sales (id, created_at) VALUES ('s4', '2026-02-01 08:00:00'); "
         "INSERT INTO sale_items (id, sale_id, product_id, quantity, "
         "selling_price, total) VALUES ('l7', 's4', 'salt', 1, 1, 1)"},
        {"a sale's time changed", "UPDATE sales SET created_at = '2026-03-09 12:00:00' WHERE id = 's4'"},
        {"a line moved to another sale", "UPDATE sale_items SET sale_id = 's1' WHERE id = 'l7'"},
        {"a sale refunded", "UPDATE sales SET status = 'refunded' WHERE id = 's1'"},
        {"a cancelled sale", "INSERT INTO sales (id, created_at, status) VALUES ('s5', '2026-03-10 09:00:00', "
                             "'cancelled'); INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, "
                             "total) VALUES ('l8', 's5', 'rice', 2, 4, 8)"},
        {"a refund taken back", "UPDATE sales SET status = 'completed' WHERE id = 's1'"},
        {"a sale cancelled", "UPDATE sales SET status = 'cancelled' WHERE id = 's3'"},
    };
    for (const Step& step : steps) {
        if (*step.sql) db.exec(step.sql);
        // When l7 leaves s4 for s1, the last sale of salt must fall back from 2026-03-09 to
        // 2026-03-01, which no adding or subtracting can give.
        EXPECT_EQ(db.scalar(kKept), db.scalar(kFromLines)) << step.what;
    }
    // Fixed figures catch a mistake that both queries share. Tea has 4 from l1, as the 0.25 of l6
    // went with cancelled s3; salt has 1 each from l3 and l7; rice keeps a row of 0.0 because its
    // one remaining line is in cancelled s5.
    EXPECT_EQ(db.scalar("SELECT group_concat(product_id || ':' || units_sold) FROM "
                        "(SELECT product_id, units_sold FROM product_sales_totals ORDER BY product_id)"),
              "rice:0.0,salt:2.0,tea:4.0");
}

// A file written before the totals existed gets them, filled from its lines, at its next open.
TEST(ProductSalesTotals, AnOlderFileIsFilledAtOpen) {
    TestDatabase db;
    addCatalogue(db);
    addSale(db, "s1", "2026-03-01 10:00:00",
            "('l1', 's1', 'tea', 2, 5, 10, 1.5), ('l2', 's1', 'rice', 1.5, 4, 6, NULL)");
    addSale(db, "s2", "2026-03-02 10:00:00", "('l3', 's2', 'tea', 3, 5, 15, NULL)");
    const std::string expected = db.scalar(kFromLines);
    TestEnv::wait(db.service().close());
    {
        SQLite::Database raw(db.path().toStdString(), SQLite::OPEN_READWRITE);
        raw.exec("DROP TABLE product_sales_totals");
        // Dropping a table takes along just the triggers attached to it, so those that fire on
        // other tables are dropped by name. The block closes this connection before the service
        // reopens the file.
        for (const char* trigger : {"trg_sale_items_totals_insert", "trg_sale_items_totals_delete",
                                    "trg_sale_items_totals_update", "trg_sales_totals_time"})
            raw.exec(std::string("DROP TRIGGER ") + trigger);
    }

    DebugLogger::init();
    TestEnv::wait(db.service().reopen());
    EXPECT_EQ(db.scalar(kKept), expected);
    // Two products, because salt is in the catalogue but has no sale line.
    EXPECT_TRUE(
        TestEnv::readDebugLog().contains(QStringLiteral("DatabaseService: product sale totals filled for 2 products")));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'trg_%totals%'"), "4");

    // Shows that the recreated triggers work, not just the fill: rice goes from 1.5 to 2.5 units.
    addSale(db, "s3", "2026-03-03 10:00:00", "('l4', 's3', 'rice', 1, 4, 4, 2)");
    EXPECT_EQ(db.scalar(kKept), db.scalar(kFromLines));
}

// Another program holding the file for writing does not stop the open; the totals are
// marked unusable and come at a later open.
TEST(ProductSalesTotals, AFileBusyForWritingStillOpensWithoutThem) {
    TestDatabase db;
    addCatalogue(db);
    addSale(db, "s1", "2026-03-01 10:00:00", "('l1', 's1', 'tea', 2, 5, 10, 1.5)");
    TestEnv::wait(db.service().close());
    SQLite::Database other(db.path().toStdString(), SQLite::OPEN_READWRITE);
    other.exec("DROP TABLE product_sales_totals");
    // BEGIN IMMEDIATE takes the write lock at once, while others can still read. The DROP before
    // it is already committed, so the later ROLLBACK frees the lock without bringing the table
    // back.
    other.exec("BEGIN IMMEDIATE");

    DebugLogger::init();
    DatabaseService busy(0);  // no wait for the other program's lock
    TestEnv::wait(busy.openFile(db.path()));
    EXPECT_TRUE(TestEnv::readDebugLog().contains(QStringLiteral("DatabaseService: kept totals not rebuilt, ")));
    EXPECT_FALSE(TestEnv::wait(busy.run([&busy](SQLite::Database&) { return busy.keptTotalsUsable(); })));
    EXPECT_EQ(
        TestEnv::wait(busy.run([](SQLite::Database& c) {
            return c.execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE name = 'product_sales_totals'").getInt();
        })),
        0);
    TestEnv::wait(busy.close());

    other.exec("ROLLBACK");
    TestEnv::wait(db.service().close());
    TestEnv::wait(db.service().reopen());
    EXPECT_EQ(db.scalar(kKept), db.scalar(kFromLines));
}
