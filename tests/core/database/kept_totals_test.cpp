#include "core/database/kept_totals.h"
#include "core/database/consistency_check.h"
#include "core/database/database_service.h"
#include "core/logger/debug_logger.h"
#include "support/older_file.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace {

// Sales of two days (one line without a cost at sale), a receipt and an adjustment.
void seed(TestDatabase& db) {
    db.exec(
        "INSERT INTO categories (id, name) VALUES (1, 'Food'); INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc');"
        "INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price) VALUES "
        "('tea', 'Tea', 1, 1, 2, 5), ('rice', 'Rice', 1, 1, 1, 4);"
        "INSERT INTO sales (id, subtotal, total_amount, created_at, payment_method, status) VALUES "
        "('s1', 16, 16, '2026-03-01 10:00:00', 'cash', 'completed'), "
        "('s2', 15, 15, '2026-03-02 11:00:00', 'card', 'refunded');"
        "INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale) VALUES "
        "('l1', 's1', 'tea', 2, 5, 10, 1.5), ('l2', 's1', 'rice', 1.5, 4, 6, NULL), ('l3', 's2', 'tea', 3, 5, 15, 2);"
        "INSERT INTO suppliers (id, company_name) VALUES ('sup', 'Mill');"
        "INSERT INTO stock_entries (id, supplier_id, receipt_date) VALUES ('r1', 'sup', '2026-03-01 08:00:00');"
        "INSERT INTO stock_entry_items (id, stock_entry_id, product_id, quantity, cost_price, total) VALUES "
        "('e1', 'r1', 'rice', 10, 1, 10);"
        "INSERT INTO stock_adjustments (id, reason, created_at, status) VALUES ('a1', 'Count', '2026-03-02 18:00:00', "
        "'completed');"
        "INSERT INTO stock_adjustment_items (id, stock_adjustment_id, product_id, current_stock, adjustment_quantity, "
        "new_stock, cost_price, inventory_value_change) VALUES ('j1', 'a1', 'tea', 5, -2, 3, 2, -4)");
}

QStringList findings(TestDatabase& db) {
    return TestEnv::wait(db.service().run([](SQLite::Database& c) { return ConsistencyCheck::findings(c); }));
}

bool usable(TestDatabase& db) {
    DatabaseService& service = db.service();
    return TestEnv::wait(service.run([&service](SQLite::Database&) { return service.keptTotalsUsable(); }));
}

}  // namespace

// Whatever another build or an upgrade left of the set, the next open rebuilds all of it from
// the rows, says what it found, and the totals then follow later sales.
TEST(KeptTotals, ASetThatDiffersIsRebuiltFromTheRowsAtOpen) {
    struct Case {
        const char* what;
        std::string sql;
        const char* logged;
    };
    const Case cases[] = {
        {"an older build's product totals",
         std::string(OlderFile::kProductTotalsBeforeLastSold) +
             "CREATE INDEX idx_product_sales_totals_units ON product_sales_totals(units_sold DESC, first_line);",
         "(stored version 0; missing: trg_sales_totals_time; changed: product_sales_totals, trg_sale_items_totals_insert)"},
        {"another build's version, stale figures",
         "UPDATE kept_totals_version SET version = 99; UPDATE sales_day_totals SET revenue = 0", "(stored version 99)"},
        {"a trigger dropped with its table's rebuild", "DROP TRIGGER trg_sales_day_insert",
         "(stored version %1; missing: trg_sales_day_insert)"},
        {"a trigger with another body",
         "DROP TRIGGER trg_stock_entries_day_delete; CREATE TRIGGER trg_stock_entries_day_delete AFTER DELETE ON "
         "stock_entries BEGIN DELETE FROM stock_day_totals; END",
         "(stored version %1; changed: trg_stock_entries_day_delete)"},
        {"an old trigger under another name",
         "CREATE TRIGGER trg_old_sales_days AFTER INSERT ON sales BEGIN UPDATE sales_day_totals SET orders = orders + 1; END",
         "(stored version %1; extra: trg_old_sales_days)"},
        {"a file from before the search indexes",
         "DROP TABLE sale_search; DROP TABLE product_search; DROP TRIGGER trg_sale_search_insert; "
         "DROP TRIGGER trg_sale_search_update; DROP TRIGGER trg_sale_search_delete; "
         "DROP TRIGGER trg_product_search_insert; DROP TRIGGER trg_product_search_update; "
         "DROP TRIGGER trg_product_search_delete; UPDATE kept_totals_version SET version = 1",
         "(stored version 1; missing: product_search, sale_search, trg_product_search_delete, "
         "trg_product_search_insert, trg_product_search_update, trg_sale_search_delete, trg_sale_search_insert, "
         "trg_sale_search_update)"},
        {"a file from before the sale line figures",
         "DROP TABLE sale_line_figures; DROP TRIGGER trg_sale_items_figures_insert; "
         "DROP TRIGGER trg_sale_items_figures_update; DROP TRIGGER trg_sale_items_figures_delete; "
         "UPDATE kept_totals_version SET version = 2",
         "(stored version 2; missing: sale_line_figures, trg_sale_items_figures_delete, trg_sale_items_figures_insert, "
         "trg_sale_items_figures_update)"},
        {"a file from before the index of lines without a cost, with the sales' updated_at index",
         "DROP INDEX idx_sale_items_uncosted; CREATE INDEX idx_sales_updated_at ON sales(updated_at, status, "
         "subtotal, discount_amount); UPDATE kept_totals_version SET version = 4",
         "(stored version 4; missing: idx_sale_items_uncosted; extra: idx_sales_updated_at)"},
        {"the retired updated_at index left in a file of this version",
         "CREATE INDEX idx_sales_updated_at ON sales(updated_at)", "(stored version %1; extra: idx_sales_updated_at)"},
        {"that index with other columns",
         "DROP INDEX idx_sale_items_uncosted; CREATE INDEX idx_sale_items_uncosted ON sale_items(sale_id)",
         "(stored version %1; changed: idx_sale_items_uncosted)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db;
        seed(db);
        OlderFile::write(db, c.sql);

        DebugLogger::init();
        TestEnv::wait(db.service().reopen());
        const QString log = TestEnv::readDebugLog();
        // "%1" in a case stands for the version this build stores.
        const QString logged =
            QString::fromLatin1(c.logged).replace(QStringLiteral("%1"), QString::number(KeptTotals::kVersion));
        EXPECT_TRUE(log.contains(
            QStringLiteral("DatabaseService: kept totals rebuilt at version %1 ").arg(KeptTotals::kVersion) + logged))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("DatabaseService: product sale totals filled for 2 products")));
        EXPECT_TRUE(usable(db));
        EXPECT_EQ(findings(db), QStringList());
        EXPECT_TRUE(
            TestEnv::wait(db.service().run([](SQLite::Database& raw) { return KeptTotals::differences(raw).none(); })));
        EXPECT_TRUE(TestEnv::wait(db.service().run([](SQLite::Database& raw) { return KeptTotals::current(raw); })));

        db.exec("INSERT INTO sales (id, subtotal, total_amount, created_at, payment_method) VALUES "
                "('s3', 4, 4, '2026-03-02 12:00:00', 'cash');"
                "INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total) VALUES "
                "('l4', 's3', 'rice', 1, 4, 4);"
                "UPDATE sales SET created_at = '2026-03-04 09:00:00' WHERE id = 's1';"
                "DELETE FROM stock_entries WHERE id = 'r1'");
        EXPECT_EQ(findings(db), QStringList());
        // The search indexes hold the stored rows and follow the later ones.
        EXPECT_EQ(db.scalar("SELECT group_concat(f.id, ' ') FROM (SELECT rowid, id FROM sale_search ORDER BY id) f "
                            "JOIN sales s ON s.rowid = f.rowid AND s.id = f.id"),
                  "s1 s2 s3");
        EXPECT_EQ(db.scalar("SELECT rowid FROM product_search WHERE product_search MATCH '\"ric\"'"),
                  db.scalar("SELECT rowid FROM products WHERE id = 'rice'"));
    }
}

// A file whose set an older build made keeps its names in the search tables as typed; the
// next open rebuilds them folded, so the searches that fold find its names, and the
// triggers fold what is written after.
TEST(KeptTotals, AnOlderSetsUnfoldedSearchTextsAreFoldedAtOpen) {
    TestDatabase db;
    seed(db);
    db.exec("UPDATE products SET name = 'أحمد' WHERE id = 'tea'");
    OlderFile::write(
        db, "DROP TRIGGER trg_product_search_insert; DROP TRIGGER trg_product_search_update;"
            "CREATE TRIGGER trg_product_search_insert AFTER INSERT ON products BEGIN\n"
            "INSERT OR REPLACE INTO product_search (rowid, name, sku) VALUES (NEW.rowid, NEW.name, NEW.sku);\nEND;"
            "CREATE TRIGGER trg_product_search_update AFTER UPDATE OF name, sku ON products BEGIN\n"
            "DELETE FROM product_search WHERE rowid = OLD.rowid;\n"
            "INSERT OR REPLACE INTO product_search (rowid, name, sku) VALUES (NEW.rowid, NEW.name, NEW.sku);\nEND;"
            "DELETE FROM product_search; INSERT INTO product_search (rowid, name, sku) SELECT rowid, name, sku FROM "
            "products; UPDATE sale_history_rows SET names = replace(names, 'احمد', 'أحمد');"
            "UPDATE kept_totals_version SET version = 8");

    DebugLogger::init();
    TestEnv::wait(db.service().reopen());
    EXPECT_TRUE(TestEnv::readDebugLog().contains(
        QStringLiteral("kept totals rebuilt at version %1 (stored version 8; changed: trg_product_search_insert, "
                       "trg_product_search_update)")
            .arg(KeptTotals::kVersion)))
        << TestEnv::readDebugLog().toStdString();
    EXPECT_EQ(db.scalar("SELECT rowid FROM product_search WHERE product_search MATCH '\"احمد\"'"),
              db.scalar("SELECT rowid FROM products WHERE id = 'tea'"));
    EXPECT_EQ(db.scalar("SELECT replace(names, char(10), '|') FROM sale_history_rows WHERE id = 's1'"), "|احمد|rice");
    db.exec("INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price) VALUES "
            "('jam', 'مربى', 1, 1, 1, 2)");
    EXPECT_EQ(db.scalar("SELECT name FROM product_search WHERE rowid = (SELECT rowid FROM products WHERE id = 'jam')"),
              "مربي");
    EXPECT_EQ(findings(db), QStringList());
}

namespace {
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

// A set that matches is not refilled at each open, and deciding so writes nothing to the
// file: a damaged total stays as it is, and the consistency check names it. The mark an
// earlier build kept of its last comparison decides nothing.
TEST(KeptTotals, AMatchingSetIsLeftAloneAndTheCheckFindsADamagedTotal) {
    TestDatabase db;
    seed(db);
    OlderFile::write(db, "UPDATE product_sales_totals SET revenue = 99 WHERE product_id = 'tea';"
                         "CREATE TABLE kept_totals_checked (fingerprint TEXT NOT NULL);"
                         "INSERT INTO kept_totals_checked VALUES ('another build')");
    const QByteArray before = fileBytes(db.path());
    DebugLogger::init();
    TestEnv::wait(db.service().reopen());
    TestEnv::wait(db.service().close());
    EXPECT_TRUE(fileBytes(db.path()) == before);
    TestEnv::wait(db.service().reopen());
    EXPECT_FALSE(TestEnv::readDebugLog().contains(QStringLiteral("kept totals rebuilt")));
    EXPECT_TRUE(usable(db));
    EXPECT_EQ(
        findings(db),
        QStringList{QStringLiteral("product_sales_totals [product_id=tea]: revenue kept as 99, the rows give 10")});
}

// kFingerprint is the fingerprint of the set this build makes. When a definition of the set
// changes, this names the value to write there (and kVersion is raised when the way the set is
// filled changed too); left stale, every open would rebuild the whole set.
TEST(KeptTotals, TheFingerprintIsThatOfTheSetThisBuildMakes) {
    TestDatabase db;
    const std::string made =
        TestEnv::wait(db.service().run([](SQLite::Database& c) { return KeptTotals::fingerprint(c); }));
    EXPECT_EQ(made, KeptTotals::kFingerprint) << "KeptTotals::kFingerprint is now \"" << made << "\"";
    EXPECT_TRUE(TestEnv::wait(db.service().run([](SQLite::Database& c) { return KeptTotals::current(c); })));
    seed(db);
    DebugLogger::init();
    TestEnv::wait(db.service().reopen());
    EXPECT_FALSE(TestEnv::readDebugLog().contains(QStringLiteral("kept totals rebuilt")));
}

// Every kind of write to the rows leaves the set as the rows give it: the kept totals follow
// each one in its own transaction.
TEST(KeptTotals, EachWriteKeepsTheSetAsTheRowsGiveIt) {
    struct Case {
        const char* what;
        const char* sql;
    };
    const Case cases[] = {
        {"a product renamed", "UPDATE products SET name = 'Green tea' WHERE id = 'tea'"},
        {"a product added and a line of it",
         "INSERT INTO products (id, name, category_id, unit_id, cost_price, "
         "selling_price) VALUES ('salt', 'Salt', 1, 1, 1, 2);"
         "INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, "
         "total) VALUES ('l9', 's1', 'salt', 4, 2, 8)"},
        {"a sale refunded", "UPDATE sales SET status = 'refunded' WHERE id = 's1'"},
        {"a sale moved to another day and method",
         "UPDATE sales SET created_at = '2026-03-05 10:00:00', payment_method = 'card' WHERE id = 's2'"},
        {"a line given back", "DELETE FROM sale_items WHERE id = 'l2'"},
        {"a line's units and product changed",
         "UPDATE sale_items SET quantity = 7, product_id = 'rice' WHERE id = 'l1'"},
        {"a line moved to another sale", "UPDATE sale_items SET sale_id = 's2' WHERE id = 'l2'"},
        {"a sale deleted with its lines", "DELETE FROM sales WHERE id = 's1'"},
        {"a receipt moved and a line added", "UPDATE stock_entries SET receipt_date = '2026-03-07 08:00:00';"
                                             "INSERT INTO stock_entry_items (id, stock_entry_id, product_id, quantity, "
                                             "cost_price, total) VALUES ('e2', 'r1', 'tea', 4, 2, 8)"},
        {"a receipt line changed", "UPDATE stock_entry_items SET quantity = 12, product_id = 'tea' WHERE id = 'e1'"},
        {"an adjustment deleted with its lines", "DELETE FROM stock_adjustments WHERE id = 'a1'"},
        {"an adjustment line given a new size", "UPDATE stock_adjustment_items SET adjustment_quantity = 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db;
        seed(db);
        db.exec(c.sql);
        EXPECT_EQ(findings(db).join(QLatin1Char('\n')).toStdString(), "");
    }
    // What the two tables the searches read hold after a rename and a refund, read by hand.
    TestDatabase db;
    seed(db);
    db.exec(
        "UPDATE products SET name = 'Green tea' WHERE id = 'tea'; UPDATE sales SET status = 'refunded' WHERE id = 's1'");
    EXPECT_EQ(db.scalar("SELECT replace(names, char(10), '|') || ' ' || lines || ' ' || units || ' ' || status "
                        "FROM sale_history_rows WHERE id = 's1'"),
              "|green tea|rice 2 3.5 refunded");
    EXPECT_EQ(db.scalar("SELECT group_concat(kind || ' ' || status || ' ' || quantity || ' ' || lines, '; ') FROM "
                        "(SELECT * FROM product_day_movements WHERE product_id = 'tea' ORDER BY day, kind, status)"),
              "sale refunded 2.0 1; adjustment  2.0 1; sale refunded 3.0 1");
}

TEST(ConsistencyCheck, NamesEachKindOfDamage) {
    struct Case {
        const char* what;
        const char* sql;
        const char* finding;
    };
    const Case cases[] = {
        {"a changed figure", "UPDATE sales_day_uncosted SET quantity = 4",
         "sales_day_uncosted [day=2026-03-01, status=completed, payment_method=cash, product_id=rice]: quantity kept as "
         "4, the rows give 1.5"},
        {"a lost day", "DELETE FROM sales_day_totals WHERE day = '2026-03-02'",
         "sales_day_totals [day=2026-03-02, status=refunded, payment_method=card]: missing, the rows give it"},
        {"a day no rows give",
         "INSERT INTO stock_day_totals (day, kind, quantity, lines) VALUES ('2020-01-01', 'purchase', 1, 1)",
         "stock_day_totals [day=2020-01-01, kind=purchase]: kept, but the rows give no such total"},
        {"a line of a deleted product",
         "PRAGMA foreign_keys = OFF; DELETE FROM products WHERE id = 'rice'; PRAGMA foreign_keys = ON",
         "foreign key: sale_items row 2 refers to a missing products row"},
        {"a dropped table", "DROP TABLE stock_day_totals", "stock_day_totals: the table is missing"},
        {"a dropped trigger", "DROP TRIGGER trg_sales_day_insert",
         "kept totals differ from this build's: stored version 11; missing: trg_sales_day_insert"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDatabase db;
        seed(db);
        EXPECT_EQ(findings(db), QStringList());
        db.exec(c.sql);
        EXPECT_TRUE(findings(db).contains(QString::fromUtf8(c.finding)))
            << findings(db).join(QLatin1Char('\n')).toStdString();
    }
}
