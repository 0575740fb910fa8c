#include "core/database/database_service.h"
#include "core/logger/debug_logger.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Each day's received quantity and completed adjustments' sizes (a draft has moved no stock)
// straight from the documents and their lines, beside the kept ones, one "day|kind|quantity|
// lines" row per day and kind.
const char* const kFromLines =
    "SELECT group_concat(r, ';') FROM (SELECT d || '|' || k || '|' || printf('%.6f', TOTAL(q)) || '|' || COUNT(*) AS r "
    "FROM (SELECT substr(h.receipt_date, 1, 10) AS d, 'purchase' AS k, l.quantity AS q FROM stock_entry_items l "
    "JOIN stock_entries h ON h.id = l.stock_entry_id UNION ALL SELECT substr(h.created_at, 1, 10), 'adjustment', "
    "ABS(l.adjustment_quantity) FROM stock_adjustment_items l JOIN stock_adjustments h ON h.id = l.stock_adjustment_id "
    "WHERE h.status = 'completed') "
    "GROUP BY d, k ORDER BY d, k)";
const char* const kKept =
    "SELECT group_concat(r, ';') FROM (SELECT day || '|' || kind || '|' || printf('%.6f', quantity) || '|' || lines "
    "AS r FROM stock_day_totals ORDER BY day, kind)";

void addCatalogue(TestDatabase& db) {
    db.exec(
        "INSERT INTO categories (id, name) VALUES (1, 'Food'); INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc');"
        "INSERT INTO suppliers (id, company_name) VALUES ('sup', 'Alpha')");
    for (const char* id : {"tea", "rice"})
        db.exec(
            std::string("INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price) VALUES ('") +
            id + "', '" + id + "', 1, 1, 2, 5)");
}

std::string receipt(const std::string& id, const std::string& date) {
    return "INSERT INTO stock_entries (id, supplier_id, receipt_date) VALUES ('" + id + "', 'sup', '" + date + "');";
}
std::string receiptLine(const std::string& id, const std::string& entry, const std::string& product, double quantity) {
    return "INSERT INTO stock_entry_items (id, stock_entry_id, product_id, quantity, cost_price, total) VALUES ('" +
           id + "', '" + entry + "', '" + product + "', " + std::to_string(quantity) + ", 1, 1);";
}
std::string adjustment(const std::string& id, const std::string& date, const std::string& status = "completed") {
    return "INSERT INTO stock_adjustments (id, reason, created_at, status) VALUES ('" + id + "', 'Count', '" + date +
           "', '" + status + "');";
}
std::string adjustmentLine(const std::string& id, const std::string& header, const std::string& product,
                           double quantity) {
    return "INSERT INTO stock_adjustment_items (id, stock_adjustment_id, product_id, current_stock, "
           "adjustment_quantity, new_stock, cost_price, inventory_value_change) VALUES ('" +
           id + "', '" + header + "', '" + product + "', 0, " + std::to_string(quantity) + ", 0, 1, 0);";
}

}  // namespace

TEST(StockDayTotals, FollowEveryChangeOfTheReceiptsAdjustmentsAndTheirLines) {
    TestDatabase db;
    addCatalogue(db);
    db.exec(receipt("r1", "2026-03-01 09:00:00") + receiptLine("e1", "r1", "tea", 5) +
            receiptLine("e2", "r1", "rice", 2.5) + receipt("r2", "2026-03-01 17:00:00") +
            receiptLine("e3", "r2", "tea", 1) + adjustment("a1", "2026-03-01 18:00:00") +
            adjustmentLine("j1", "a1", "tea", -4) + adjustmentLine("j2", "a1", "rice", 1.5));

    struct Step {
        const char* what;
        std::string sql;
        bool onlyDraftsThatDay = false;  // nothing kept for 4 March
    };
    const Step steps[] = {
        {"inserted", ""},
        {"a received quantity changed", "UPDATE stock_entry_items SET quantity = 9 WHERE id = 'e1'"},
        {"an adjustment's sign changed", "UPDATE stock_adjustment_items SET adjustment_quantity = 4 WHERE id = 'j1'"},
        {"a receipt moved to another day",
         "UPDATE stock_entries SET receipt_date = '2026-03-02 08:00:00' WHERE id = 'r2'"},
        {"an adjustment moved to another day",
         "UPDATE stock_adjustments SET created_at = '2026-03-03 08:00:00' WHERE id = 'a1'"},
        {"a line moved to another receipt", "UPDATE stock_entry_items SET stock_entry_id = 'r2' WHERE id = 'e2'"},
        {"a line deleted", "DELETE FROM stock_adjustment_items WHERE id = 'j2'"},
        {"a receipt deleted with its lines", "DELETE FROM stock_entries WHERE id = 'r1'"},
        {"an adjustment with lines stored before it",
         "PRAGMA foreign_keys = OFF; " + adjustmentLine("j9", "a9", "tea", -2) +
             adjustment("a9", "2026-03-02 12:00:00") + "PRAGMA foreign_keys = ON"},
        {"an adjustment deleted with its lines", "DELETE FROM stock_adjustments WHERE id = 'a1'"},
        {"a draft adjustment", adjustment("a5", "2026-03-04 10:00:00", "draft") + adjustmentLine("j5", "a5", "rice", 3),
         true},
        {"a line added to the draft", adjustmentLine("j6", "a5", "tea", -1), true},
        {"the draft completed", "UPDATE stock_adjustments SET status = 'completed' WHERE id = 'a5'"},
        {"the completed adjustment deleted", "DELETE FROM stock_adjustments WHERE id = 'a5'"},
    };
    for (const Step& step : steps) {
        if (!step.sql.empty()) db.exec(step.sql);
        EXPECT_EQ(db.scalar(kKept), db.scalar(kFromLines)) << step.what;
        if (step.onlyDraftsThatDay) {
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM stock_day_totals WHERE day = '2026-03-04'"), "0") << step.what;
        }
    }
    EXPECT_EQ(db.scalar(kKept), "2026-03-02|adjustment|2.000000|1;2026-03-02|purchase|3.500000|2");
}

// A file written before the totals existed gets them at its next open.
TEST(StockDayTotals, AnOlderFileIsFilledAtOpen) {
    TestDatabase db;
    addCatalogue(db);
    db.exec(receipt("r1", "2026-03-01 09:00:00") + receiptLine("e1", "r1", "tea", 5) +
            receipt("r2", "2026-03-02 09:00:00") + receiptLine("e2", "r2", "tea", 1) +
            adjustment("a1", "2026-03-02 18:00:00") + adjustmentLine("j1", "a1", "tea", -4));
    const std::string expected = db.scalar(kFromLines);
    TestEnv::wait(db.service().close());
    {
        SQLite::Database raw(db.path().toStdString(), SQLite::OPEN_READWRITE);
        raw.exec("DROP TABLE stock_day_totals");
        SQLite::Statement triggers(raw,
                                   "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'trg_stock%'");
        std::vector<std::string> names;
        while (triggers.executeStep()) names.push_back(triggers.getColumn(0).getString());
        triggers.reset();
        for (const std::string& name : names) raw.exec("DROP TRIGGER " + name);
    }

    DebugLogger::init();
    TestEnv::wait(db.service().reopen());
    EXPECT_EQ(db.scalar(kKept), expected);
    EXPECT_TRUE(TestEnv::readDebugLog().contains(
        QStringLiteral("DatabaseService: stock day totals filled with 2 receipt days")));

    db.exec(receipt("r3", "2026-03-02 10:00:00") + receiptLine("e3", "r3", "rice", 2));
    EXPECT_EQ(db.scalar(kKept), db.scalar(kFromLines));
}
