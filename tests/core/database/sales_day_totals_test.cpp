/*
 * Checks four sets of stored sales figures against fresh calculations from the sales and their
 * lines: totals per day, status and payment method, uncosted quantities per such group and
 * product, line figures per sale, and profit figures per sale. Each set has a pair of queries that
 * give one text apiece, and a helper compares all four pairs. One test applies a chain of SQL
 * changes and compares after each; the other drops the two day tables with their triggers from a
 * closed file and expects the next open to restore them.
 */
#include "core/database/database_service.h"
#include "core/logger/debug_logger.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Each day's figures by status and payment method as the reports would compute them
// straight from the sales and their lines, beside the kept ones, one "day|status|payment|
// orders|revenue|discount|tax|known cost|units|lines|sales with lines|their total less
// VAT|total" row per group.
const char* const kFromSales =
    "SELECT group_concat(r, ';') FROM (SELECT substr(s.created_at, 1, 10) || '|' || IFNULL(s.status, '') || '|' || "
    "IFNULL(s.payment_method, '') || '|' || COUNT(*) || '|' || printf('%.6f|%.6f|%.6f|%.6f|%.6f', TOTAL(s.subtotal), "
    "TOTAL(s.discount_amount), TOTAL(s.tax_amount), TOTAL(l.known), TOTAL(l.units)) || '|' || "
    "CAST(TOTAL(l.lines) AS INTEGER) || '|' || COUNT(l.sale_id) || '|' || "
    "printf('%.6f', TOTAL(CASE WHEN l.sale_id IS NOT NULL THEN s.total_amount - s.tax_amount END)) || '|' || "
    "printf('%.6f', TOTAL(s.total_amount)) AS r FROM sales s LEFT JOIN (SELECT sale_id, "
    "TOTAL(quantity * cost_price_at_sale) AS known, TOTAL(quantity) AS units, COUNT(*) AS lines "
    "FROM sale_items GROUP BY sale_id) l ON l.sale_id = s.id "
    "GROUP BY substr(s.created_at, 1, 10), IFNULL(s.status, ''), IFNULL(s.payment_method, '') ORDER BY 1)";
// Amounts are printed to six decimals because sums such as 21.1 + 13.3 can differ in their last
// bits with the order of adding. Sorting by the finished text puts both sides in the same order.
// Once s1 and s2 are in, their group reads
// 2026-03-01|completed|cash|2|34.400000|1.000000|1.400000|10.250000|8.500000|5|2|33.400000|34.800000.
const char* const kKept =
    "SELECT group_concat(r, ';') FROM (SELECT day || '|' || status || '|' || payment_method || '|' || orders || '|' || "
    "printf('%.6f|%.6f|%.6f|%.6f|%.6f', revenue, discount, tax, known_cost, units) || '|' || lines || '|' || "
    "listed || '|' || printf('%.6f', listed_revenue) || '|' || printf('%.6f', total) AS r FROM sales_day_totals "
    "ORDER BY 1)";
// The quantities of lines without a cost at sale, per group and product.
const char* const kUncostedFromLines =
    "SELECT group_concat(r, ';') FROM (SELECT substr(s.created_at, 1, 10) || '|' || s.status || '|' || "
    "IFNULL(s.payment_method, '') || '|' || si.product_id || '|' || printf('%.6f', TOTAL(si.quantity)) AS r "
    "FROM sale_items si JOIN sales s ON s.id = si.sale_id WHERE si.cost_price_at_sale IS NULL "
    "GROUP BY substr(s.created_at, 1, 10), s.status, IFNULL(s.payment_method, ''), si.product_id ORDER BY 1)";
// Rows are not filtered by quantity, so one left behind at zero after its last uncosted line is
// gone would show up as a difference.
const char* const kUncostedKept =
    "SELECT group_concat(r, ';') FROM (SELECT day || '|' || status || '|' || payment_method || '|' || product_id || "
    "'|' || printf('%.6f', quantity) AS r FROM sales_day_uncosted ORDER BY 1)";

// Each sale's line figures recomputed from its lines, beside the kept ones, one
// "sale|lines|units|known cost|uncosted lines" row per sale.
const char* const kFiguresFromLines =
    "SELECT group_concat(r, ';') FROM (SELECT sale_id || '|' || COUNT(*) || "
    "'|' || printf('%.6f|%.6f', TOTAL(quantity), TOTAL(quantity * cost_price_at_sale)) || '|' || "
    "SUM(cost_price_at_sale IS NULL) AS r FROM sale_items GROUP BY sale_id ORDER BY 1)";
// A sale without lines has no group in the query above, so it must have no row here either. Sale
// s1 starts as s1|3|4.500000|3.000000|2.
const char* const kFiguresKept =
    "SELECT group_concat(r, ';') FROM (SELECT sale_id || '|' || lines || '|' || "
    "printf('%.6f|%.6f', units, known_cost) || '|' || uncosted_lines AS r FROM sale_line_figures ORDER BY 1)";

// Each sale's profit figures recomputed from the sale and its lines, beside the kept ones, one
// "sale|time|status|revenue|known cost|uncosted lines" row per sale (zeros without lines).
const char* const kProfitFromSales =
    "SELECT group_concat(r, ';') FROM (SELECT s.id || '|' || s.created_at || '|' || IFNULL(s.status, '-') || '|' || "
    "printf('%.6f|%.6f', s.total_amount - s.tax_amount, TOTAL(si.quantity * si.cost_price_at_sale)) || '|' || "
    "(COUNT(si.id) - COUNT(si.cost_price_at_sale)) AS r FROM sales s LEFT JOIN sale_items si ON si.sale_id = s.id "
    "GROUP BY s.id ORDER BY 1)";
// Unlike the line figures, this side needs a row for a sale without lines too, since the query
// above starts from the sales. The revenue is the total less VAT, 21.3 - 0.7 = 20.6 for s1 at
// first.
const char* const kProfitKept =
    "SELECT group_concat(r, ';') FROM (SELECT id || '|' || created_at || '|' || IFNULL(status, '-') || '|' || "
    "printf('%.6f|%.6f', revenue, known_cost) || '|' || uncosted_lines AS r FROM sale_profit_figures ORDER BY 1)";

void addCatalogue(TestDatabase& db) {
    db.exec(
        "INSERT INTO categories (id, name) VALUES (1, 'Food'); INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc');");
    for (const char* id : {"tea", "rice", "salt"})
        db.exec(
            std::string("INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price) VALUES ('") +
            id + "', '" + id + "', 1, 1, 2, 5)");
}

// The payment is pasted in as SQL, so a caller passes 'cash' with its quotes or a bare NULL, while
// the status is quoted here. With a discount of 0.5 and a tax of 0.7 the total is the subtotal
// plus 0.2, so 21.1 gives 21.3.
void addSale(TestDatabase& db, const std::string& sale, const std::string& createdAt, const std::string& status,
             const std::string& payment, double subtotal, const std::string& lines) {
    db.exec("INSERT INTO sales (id, created_at, status, payment_method, subtotal, discount_amount, tax_amount, "
            "total_amount) VALUES ('" +
            sale + "', '" + createdAt + "', '" + status + "', " + payment + ", " + std::to_string(subtotal) +
            ", 0.5, 0.7, " + std::to_string(subtotal + 0.2) + ")");
    // An empty list would leave VALUES with nothing after it, which is a syntax error.
    if (!lines.empty())
        db.exec("INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale) "
                "VALUES " +
                lines);
}

// EXPECT rather than ASSERT lets all four pairs report, which shows which of the tables went
// astray at a step.
void expectKeptMatchesSales(TestDatabase& db, const std::string& what) {
    EXPECT_EQ(db.scalar(kKept), db.scalar(kFromSales)) << what;
    EXPECT_EQ(db.scalar(kUncostedKept), db.scalar(kUncostedFromLines)) << what;
    EXPECT_EQ(db.scalar(kFiguresKept), db.scalar(kFiguresFromLines)) << what;
    EXPECT_EQ(db.scalar(kProfitKept), db.scalar(kProfitFromSales)) << what;
}

}  // namespace

TEST(SalesDayTotals, FollowEveryChangeOfTheSalesAndTheirLines) {
    TestDatabase db;
    addCatalogue(db);
    addSale(
        db, "s1", "2026-03-01 10:00:00", "completed", "'cash'", 21.1,
        "('l1', 's1', 'tea', 2, 5, 10, 1.5), ('l2', 's1', 'rice', 1.5, 4, 6, NULL), ('l3', 's1', 'tea', 1, 5, 5, NULL)");
    addSale(db, "s2", "2026-03-01 18:30:00", "completed", "'cash'", 13.3,
            "('l4', 's2', 'rice', 3, 4, 12, 2.25), ('l5', 's2', 'salt', 1, 1, 1, 0.5)");
    addSale(db, "s3", "2026-03-02 09:00:00", "completed", "NULL", 4, "('l6', 's3', 'salt', 4, 1, 4, NULL)");

    struct Step {
        const char* what;
        const char* sql;
    };
    // Each step works on what the earlier ones left, so the order matters. Foreign keys are
    // switched off for s9 because its line is stored before the sale it names. The time 99:00
    // still counts for 2026-03-02, as the day is the first ten characters and not a parsed date.
    // The two lines of s10 go in by separate statements: the first makes it a sale with lines, and
    // the second must not count it again.
    const Step steps[] = {
        {"inserted", ""},
        {"a sale refunded", "UPDATE sales SET status = 'refunded' WHERE id = 's2'"},
        {"a payment method changed", "UPDATE sales SET payment_method = 'card' WHERE id = 's1'"},
        {"a sale moved to another day", "UPDATE sales SET created_at = '2026-03-02 11:00:00' WHERE id = 's1'"},
        {"figures changed", "UPDATE sales SET subtotal = 30, discount_amount = 1, tax_amount = 2 WHERE id = 's3'"},
        {"a total changed", "UPDATE sales SET total_amount = 31 WHERE id = 's3'"},
        {"a line's cost removed", "UPDATE sale_items SET cost_price_at_sale = NULL WHERE id = 'l1'"},
        {"a line costed", "UPDATE sale_items SET cost_price_at_sale = 3 WHERE id = 'l2'"},
        {"a quantity and product changed", "UPDATE sale_items SET quantity = 7, product_id = 'salt' WHERE id = 'l3'"},
        {"a line moved to another sale", "UPDATE sale_items SET sale_id = 's3' WHERE id = 'l4'"},
        {"a line deleted", "DELETE FROM sale_items WHERE id = 'l5'"},
        {"a sale deleted with its lines", "DELETE FROM sales WHERE id = 's1'"},
        {"a sale with lines stored before it",
         "PRAGMA foreign_keys = OFF; INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total) "
         "VALUES ('l9', 's9', 'tea', 2, 5, 10); INSERT INTO sales (id, created_at, subtotal) VALUES "
         "('s9', '2026-03-04 08:00:00', 10); PRAGMA foreign_keys = ON"},
        {"a time that is no time", "UPDATE sales SET created_at = '2026-03-02 99:00' WHERE id = 's9'"},
        {"a sale without lines", "INSERT INTO sales (id, created_at, subtotal, discount_amount) VALUES "
                                 "('s10', '2026-03-02 10:00:00', 8, 1)"},
        {"its first lines",
         "INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total) VALUES "
         "('l10', 's10', 'tea', 2.5, 2, 5); INSERT INTO sale_items (id, sale_id, product_id, quantity, "
         "selling_price, total) VALUES ('l11', 's10', 'rice', 1.5, 2, 3)"},
        {"its lines deleted", "DELETE FROM sale_items WHERE sale_id = 's10'"},
        {"then the sale", "DELETE FROM sales WHERE id = 's10'"},
        {"the last sale of a group deleted", "DELETE FROM sales WHERE id = 's3'"},
    };
    for (const Step& step : steps) {
        if (*step.sql) db.exec(step.sql);
        expectKeptMatchesSales(db, step.what);
    }
    // What remains is s2, refunded and without lines, and s9, moved to 2026-03-02. Groups whose
    // last sale was moved or deleted must lose their row, as a leftover row of zeros would appear
    // here.
    EXPECT_EQ(db.scalar("SELECT group_concat(day || ' ' || status, ', ') FROM sales_day_totals"),
              "2026-03-01 refunded, 2026-03-02 completed");
}

// A file written before the totals existed gets them, filled from its sales, at its next open.
TEST(SalesDayTotals, AnOlderFileIsFilledAtOpen) {
    TestDatabase db;
    addCatalogue(db);
    addSale(db, "s1", "2026-03-01 10:00:00", "completed", "'cash'", 16,
            "('l1', 's1', 'tea', 2, 5, 10, 1.5), ('l2', 's1', 'rice', 1.5, 4, 6, NULL)");
    addSale(db, "s2", "2026-03-01 12:00:00", "refunded", "'card'", 15, "('l3', 's2', 'tea', 3, 5, 15, NULL)");
    addSale(db, "s3", "2026-03-02 12:00:00", "completed", "NULL", 1, "");
    // Both texts are taken before the tables are dropped, and the rebuilt tables must give them
    // again.
    const std::string expected = db.scalar(kFromSales);
    const std::string uncosted = db.scalar(kUncostedFromLines);
    TestEnv::wait(db.service().close());
    {
        SQLite::Database raw(db.path().toStdString(), SQLite::OPEN_READWRITE);
        raw.exec("DROP TABLE sales_day_totals; DROP TABLE sales_day_uncosted");
        // These triggers would outlive the dropped tables if they sit on the sales and their
        // lines, so they are removed by name for the open to create again.
        for (const char* trigger :
             {"trg_sales_day_insert", "trg_sales_day_update", "trg_sales_day_delete", "trg_sale_items_day_insert",
              "trg_sale_items_day_delete", "trg_sale_items_day_update"})
            raw.exec(std::string("DROP TRIGGER ") + trigger);
    }

    DebugLogger::init();
    TestEnv::wait(db.service().reopen());
    EXPECT_EQ(db.scalar(kKept), expected);
    EXPECT_EQ(db.scalar(kUncostedKept), uncosted);
    // The three rows are 2026-03-01 completed by cash, 2026-03-01 refunded by card, and 2026-03-02
    // completed without a payment method. The last counts although s3 has no lines.
    EXPECT_TRUE(
        TestEnv::readDebugLog().contains(QStringLiteral("DatabaseService: sales day totals filled with 3 rows")));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'trg_sale%day%'"),
              "6");

    // The new sale joins the group of s3, whose NULL payment method is kept as an empty text. That
    // group goes from one order to two, and from no sales with lines to one, so the triggers must
    // update the filled row instead of adding another.
    addSale(db, "s4", "2026-03-02 13:00:00", "completed", "NULL", 4, "('l4', 's4', 'rice', 1, 4, 4, NULL)");
    expectKeptMatchesSales(db, "a sale after the fill");
}
