#include "support/older_file.h"

#include "core/database/schema_check.h"
#include "core/database/search_fold_function.h"

#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

namespace OlderFile {

const char* const kProductTotalsBeforeLastSold = R"sql(
DROP TABLE product_sales_totals;
DROP TRIGGER trg_sale_items_totals_insert;
DROP TRIGGER trg_sales_totals_time;
DROP TABLE kept_totals_version;
CREATE TABLE product_sales_totals (
  product_id TEXT NOT NULL PRIMARY KEY,
  units_sold REAL NOT NULL DEFAULT 0,
  revenue REAL NOT NULL DEFAULT 0,
  known_cost REAL NOT NULL DEFAULT 0,
  unknown_quantity REAL NOT NULL DEFAULT 0,
  first_line INTEGER NOT NULL
);
CREATE TRIGGER trg_sale_items_totals_insert
AFTER INSERT ON sale_items BEGIN
  INSERT INTO product_sales_totals (product_id, units_sold, revenue, known_cost, unknown_quantity, first_line)
  VALUES (NEW.product_id, NEW.quantity, NEW.total, IFNULL(NEW.quantity * NEW.cost_price_at_sale, 0),
          CASE WHEN NEW.cost_price_at_sale IS NULL THEN NEW.quantity ELSE 0 END, NEW.rowid)
  ON CONFLICT(product_id) DO UPDATE SET
    units_sold = units_sold + excluded.units_sold, revenue = revenue + excluded.revenue,
    known_cost = known_cost + excluded.known_cost, unknown_quantity = unknown_quantity + excluded.unknown_quantity,
    first_line = MIN(first_line, excluded.first_line);
END;
INSERT INTO product_sales_totals (product_id, units_sold, revenue, known_cost, unknown_quantity, first_line)
  SELECT product_id, SUM(quantity), SUM(total), TOTAL(quantity * cost_price_at_sale),
         TOTAL(CASE WHEN cost_price_at_sale IS NULL THEN quantity END), MIN(rowid) FROM sale_items GROUP BY product_id;
)sql";

void write(TestDatabase& db, const std::string& sql) {
    TestEnv::wait(db.service().close());
    SQLite::Database raw(db.path().toStdString(), SQLite::OPEN_READWRITE);
    SearchFoldFunction::install(raw);
    raw.exec(sql);
}

std::vector<std::string> withoutUpgrades() {
    std::vector<std::string> statements{
        "DROP INDEX IF EXISTS idx_categories_uid",
        "DROP INDEX IF EXISTS idx_units_uid",
        "DROP INDEX IF EXISTS idx_sales_till_id",
        "DROP TRIGGER IF EXISTS trg_categories_uid",
        "DROP TRIGGER IF EXISTS trg_units_uid",
        "DROP TRIGGER IF EXISTS trg_stock_take_moves",
        "DROP INDEX IF EXISTS idx_stock_entries_purchase_order",
        "DROP INDEX IF EXISTS idx_sales_till_created",
    };
    // Columns first: some sit on tables that go after them.
    for (const std::string& part : SchemaCheck::tablesAddedByUpgrade())
        if (const auto dot = part.find('.'); dot != std::string::npos)
            statements.push_back("ALTER TABLE " + part.substr(0, dot) + " DROP COLUMN " + part.substr(dot + 1));
    for (const std::string& part : SchemaCheck::tablesAddedByUpgrade())
        if (part.find('.') == std::string::npos) statements.push_back("DROP TABLE " + part);
    return statements;
}

}  // namespace OlderFile
