#include "core/database/database_service.h"
#include "core/logger/debug_logger.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The totals as the dashboard would compute them straight from the lines, beside the kept
// ones, one "product|units|revenue|known cost|unknown quantity|first line" row per product.
const char* const kFromLines =
    "SELECT group_concat(r, ';') FROM (SELECT product_id || '|' || SUM(quantity) || '|' || SUM(total) || '|' || "
    "TOTAL(quantity * cost_price_at_sale) || '|' || TOTAL(CASE WHEN cost_price_at_sale IS NULL THEN quantity END) "
    "|| '|' || MIN(rowid) AS r FROM sale_items GROUP BY product_id ORDER BY product_id)";
const char* const kKept =
    "SELECT group_concat(r, ';') FROM (SELECT product_id || '|' || units_sold || '|' || revenue || '|' || "
    "known_cost || '|' || unknown_quantity || '|' || first_line AS r FROM product_sales_totals ORDER BY product_id)";

void addCatalogue(TestDatabase& db) {
    db.exec("INSERT INTO categories (id, name) VALUES (1, 'Food'); INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc');");
    for (const char* id : {"tea", "rice", "salt"})
        db.exec(std::string("INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price) VALUES ('") +
                id + "', '" + id + "', 1, 1, 2, 5)");
}

void addSale(TestDatabase& db, const std::string& sale, const std::string& lines) {
    db.exec("INSERT INTO sales (id, subtotal, total_amount) VALUES ('" + sale + "', 0, 0)");
    db.exec("INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale) "
            "VALUES " + lines);
}

}  // namespace

TEST(ProductSalesTotals, FollowEveryChangeOfTheSaleLines) {
    TestDatabase db;
    addCatalogue(db);
    addSale(db, "s1", "('l1', 's1', 'tea', 2, 5, 10, 1.5), ('l2', 's1', 'rice', 1.5, 4, 6, NULL), "
                      "('l3', 's1', 'tea', 1, 5, 5, NULL)");
    addSale(db, "s2", "('l4', 's2', 'rice', 3, 4, 12, 2.25), ('l5', 's2', 'salt', 1, 1, 1, 0.5)");

    struct Step {
        const char* what;
        const char* sql;
    };
    const Step steps[] = {
        {"inserted", ""},
        {"a sale deleted with its lines", "DELETE FROM sales WHERE id = 's2'"},
        {"a line moved to another product", "UPDATE sale_items SET product_id = 'salt' WHERE id = 'l3'"},
        {"a quantity and cost changed", "UPDATE sale_items SET quantity = 4, total = 20, cost_price_at_sale = 1 WHERE id = 'l1'"},
        {"the last line of a product deleted", "DELETE FROM sale_items WHERE id = 'l2'"},
        {"a later sale of a known product", "INSERT INTO sales (id) VALUES ('s3'); INSERT INTO sale_items "
                                            "(id, sale_id, product_id, quantity, selling_price, total) VALUES "
                                            "('l6', 's3', 'tea', 0.25, 8, 2)"},
    };
    for (const Step& step : steps) {
        if (*step.sql) db.exec(step.sql);
        EXPECT_EQ(db.scalar(kKept), db.scalar(kFromLines)) << step.what;
    }
    EXPECT_EQ(db.scalar("SELECT group_concat(product_id) FROM (SELECT product_id FROM product_sales_totals ORDER BY product_id)"),
              "salt,tea");
}

// A file written before the totals existed gets them, filled from its lines, at its next open.
TEST(ProductSalesTotals, AnOlderFileIsFilledAtOpen) {
    TestDatabase db;
    addCatalogue(db);
    addSale(db, "s1", "('l1', 's1', 'tea', 2, 5, 10, 1.5), ('l2', 's1', 'rice', 1.5, 4, 6, NULL)");
    addSale(db, "s2", "('l3', 's2', 'tea', 3, 5, 15, NULL)");
    const std::string expected = db.scalar(kFromLines);
    TestEnv::wait(db.service().close());
    {
        SQLite::Database raw(db.path().toStdString(), SQLite::OPEN_READWRITE);
        raw.exec("DROP TABLE product_sales_totals");
        for (const char* trigger : {"insert", "delete", "update"})
            raw.exec(std::string("DROP TRIGGER trg_sale_items_totals_") + trigger);
    }

    DebugLogger::init();
    TestEnv::wait(db.service().reopen());
    EXPECT_EQ(db.scalar(kKept), expected);
    EXPECT_TRUE(TestEnv::readDebugLog().contains(QStringLiteral("DatabaseService: product sale totals filled for 2 products")));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"), "3");

    addSale(db, "s3", "('l4', 's3', 'rice', 1, 4, 4, 2)");
    EXPECT_EQ(db.scalar(kKept), db.scalar(kFromLines));
}
