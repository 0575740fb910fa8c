/*
 * Checks that opening an older inventory file with DatabaseService brings its schema up to version
 * 15 and keeps the rows already in it. Old files are made in two ways: by hand with raw SQL for
 * versions 1, 3 and 5, or by taking a current test database, dropping what later versions added
 * and setting user_version back. The service then opens the file, and the tests compare the logged
 * upgrade steps, the resulting columns, indexes and tables, and how the new constraints and
 * triggers treat fresh statements. The order matters: the old file is written and closed first,
 * the logger is started next, and only then is the file opened, so the first message read back is
 * the upgrade's own. A last kind of test makes the upgrade fail and checks that the file is left
 * at its old version.
 */
#include "core/database/database_service.h"
#include "core/logger/debug_logger.h"
#include "support/older_file.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Statement.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tables of an early file: everything but the characteristics (version 1) or with
// characteristics tables as an older release wrote them (versions 3 and 5).
void writeFixture(const QString& path, int version) {
    // This connection closes when the function returns, so the file is complete and released
    // before the service opens it.
    SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Only the columns the upgrade needs to start from are given. The default on created_at lets
    // the row below be inserted with a name alone.
    raw.exec(
        "CREATE TABLE categories (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, created_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)");
    raw.exec("CREATE TABLE units (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, symbol TEXT NOT NULL)");
    raw.exec("CREATE TABLE products (id TEXT PRIMARY KEY, name TEXT NOT NULL)");
    // The one row whose survival openFixture checks after the upgrade by counting the categories.
    raw.exec("INSERT INTO categories(name) VALUES ('Kept')");
    // The version tests build on each other: version 1 skips both blocks, version 3 takes this
    // one, and version 5 takes both.
    if (version >= 3) {
        // This older shape has a text column "unit" and no unit_id. The upgrade from version 3
        // must therefore add unit_id, which then stands after updated_at.
        raw.exec(
            "CREATE TABLE characteristics (id TEXT PRIMARY KEY, name TEXT NOT NULL, internal_key TEXT UNIQUE, data_type TEXT NOT NULL, description TEXT, unit TEXT, is_system INTEGER NOT NULL DEFAULT 0, is_active INTEGER NOT NULL DEFAULT 1, created_at TEXT, updated_at TEXT)");
        // Without pos_visible and is_hidden, the two columns the upgrade from version 3 reports as
        // missing.
        raw.exec(
            "CREATE TABLE category_characteristics (id TEXT PRIMARY KEY, category_id INTEGER NOT NULL, characteristic_id TEXT NOT NULL, display_order INTEGER NOT NULL DEFAULT 0, is_required INTEGER NOT NULL DEFAULT 0)");
        raw.exec(
            "CREATE TABLE product_characteristic_values (id TEXT PRIMARY KEY, product_id TEXT NOT NULL, characteristic_id TEXT NOT NULL, text_val TEXT, number_val REAL, date_val TEXT, boolean_val INTEGER)");
    }
    if (version >= 5) {
        // With these three columns in place a version 5 file has nothing left to add to the
        // characteristics tables, which is why its log goes straight to the v6 step.
        raw.exec("ALTER TABLE characteristics ADD COLUMN unit_id INTEGER");
        raw.exec("ALTER TABLE category_characteristics ADD COLUMN pos_visible INTEGER NOT NULL DEFAULT 0");
        raw.exec("ALTER TABLE category_characteristics ADD COLUMN is_hidden INTEGER NOT NULL DEFAULT 0");
    }
    raw.exec("PRAGMA user_version = " + std::to_string(version));
}

// The log's messages without their time stamps.
QStringList logMessages() {
    QStringList out;
    // Accepts three or six digits after the seconds. The leading ^ ties the match to the start of
    // the line, so a similar stamp inside a message would be left alone. Being static, the
    // expression is built once for all calls.
    static const QRegularExpression stamp(QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}(\d{3})?\] )"));
    for (const QString& line : TestEnv::readDebugLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // An EXPECT and not an ASSERT, so a line without a stamp is reported and still returned
        // whole, and the comparison that follows shows where it stood.
        EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
        // For example "[2026-01-01 10:00:00.123] added" becomes "added". The copy is needed
        // because remove() changes the string it is called on, and line is const.
        out << QString(line).remove(stamp);
    }
    return out;
}

// What a test may look at once the upgraded file is closed again: the messages, the column names
// in table order, the indexes whose names start with idx, the tables and the final user_version.
// Plain values only, so it outlives the service and the temporary directory.
struct Opened {
    QStringList log;
    QStringList characteristics;
    QStringList categoryCharacteristics;
    QStringList indexes;
    QStringList tables;
    int version;
};

// Writes a fixture of the given version, opens it through the service and collects the results
// into an Opened. The queries go through the service's own connection, so they see the schema as
// the application would.
Opened openFixture(int version) {
    // Declared before the service and so destroyed after it: the directory is removed only once
    // the service that uses the file is gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inventory.db"));
    writeFixture(path, version);
    // Must come before the service is opened, or the upgrade's messages would not be in the log
    // that logMessages() reads.
    DebugLogger::init();
    DatabaseService service;
    TestEnv::wait(service.openFile(path));
    Opened out;
    // Read before the queries below, so that it holds what opening the file logged and nothing
    // they might add.
    out.log = logMessages();
    auto columns = [&](const char* table) {
        // The lambda copies the pointer, which stays valid because the callers pass string
        // literals. The name is joined into the SQL for the same reason as the version in
        // writeFixture.
        return TestEnv::wait(service.run([table](SQLite::Database& c) {
            QStringList names;
            // table_info gives one row per column in table order, with the name in field 1 (field
            // 0 is the position). The order is part of what the tests compare.
            SQLite::Statement q(c, std::string("PRAGMA table_info(") + table + ")");
            while (q.executeStep()) names << QString::fromStdString(q.getColumn(1).getString());
            return names;
        }));
    };
    out.characteristics = columns("characteristics");
    out.categoryCharacteristics = columns("category_characteristics");
    out.indexes = TestEnv::wait(service.run([](SQLite::Database& c) {
        QStringList names;
        // The pattern leaves out the sqlite_autoindex entries SQLite makes for UNIQUE and PRIMARY
        // KEY. There is no ORDER BY, so the names come in the order the schema table yields them,
        // and the version 5 test compares that order too.
        SQLite::Statement q(c, "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'");
        while (q.executeStep()) names << QString::fromStdString(q.getColumn(0).getString());
        return names;
    }));
    out.tables = TestEnv::wait(service.run([](SQLite::Database& c) {
        QStringList names;
        SQLite::Statement q(c, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (q.executeStep()) names << QString::fromStdString(q.getColumn(0).getString());
        return names;
    }));
    out.version =
        TestEnv::wait(service.run([](SQLite::Database& c) { return c.execAndGet("PRAGMA user_version").getInt(); }));
    // The row 'Kept' must still be there, and alone: a count of 0 would mean the upgrade lost it,
    // and 2 that it added one.
    EXPECT_EQ(TestEnv::wait(service.run(
                  [](SQLite::Database& c) { return c.execAndGet("SELECT COUNT(*) FROM categories").getInt(); })),
              1);
    return out;
}

}  // namespace

// A version 1 file has no characteristics tables, so the upgrade creates them in a newer shape
// that already holds unit_id, pos_visible and is_hidden. The later steps find these and log that
// they skip them, while the old text column "unit" is the one that has to be added, and so ends up
// last.
TEST(SchemaUpgrade, FromVersion1) {
    const Opened o = openFixture(1);
    // The whole log is compared, so an extra, missing or reordered message fails the test. A new
    // schema version changes newVersion in the first line and the schemaVersion in the last, and a
    // step that logs adds a line between them.
    EXPECT_EQ(
        o.log,
        (QStringList{
            "DatabaseService._onUpgrade: oldVersion=1, newVersion=15",
            "DatabaseService._onUpgrade: added legacy \"unit\" column",
            "DatabaseService._onUpgrade: unit_id already present, skipping",
            "DatabaseService._onUpgrade: pos_visible already present, skipping",
            "DatabaseService._onUpgrade: is_hidden already present, skipping",
            "DatabaseService._onUpgrade: added characteristic_id indexes (v6)",
            "DatabaseService._onUpgrade: added sale_payments table (v7)",
            "DatabaseService._onUpgrade: added sale_refunds tables (v8)",
            "DatabaseService._onUpgrade: added shifts tables (v9)",
            "DatabaseService._onUpgrade: added the till and its outbox (v10)",
            "DatabaseService._onUpgrade: added stock_takes tables (v11)",
            "DatabaseService._onUpgrade: added purchase_orders tables (v12)",
            "DatabaseService._onUpgrade: added the shop's settings columns (v13)",
            "DatabaseService._onUpgrade: added the closed shifts' guards (v14)",
            "DatabaseService._onUpgrade: added held_carts tables (v15)",
            "DatabaseService: opened at schemaVersion=15, characteristics columns=[id, name, internal_key, data_type, "
            "description, unit_id, is_system, is_active, created_at, updated_at, unit], category_characteristics "
            "columns=[id, category_id, characteristic_id, display_order, is_required, pos_visible, is_hidden]",
        }));
    EXPECT_EQ(o.version, 15);
    // Looked up one by one, without regard to order. Four of these, such as idx_pcv_product_id,
    // are not in the version 5 list further down: they come only with the tables this older file
    // lacked.
    for (const char* index :
         {"idx_pcv_product_id", "idx_pco_product_id", "idx_pco_option_id", "idx_cat_char_category_id",
          "idx_cat_char_characteristic_id", "idx_pcv_characteristic_id"})
        EXPECT_TRUE(o.indexes.contains(QString::fromLatin1(index))) << index;
    // No logged step mentions backup_history, so its presence can be seen only in the schema
    // itself.
    EXPECT_TRUE(o.indexes.contains(QStringLiteral("idx_backup_history_created_at")));
    EXPECT_TRUE(o.tables.contains(QStringLiteral("backup_history")));
}

// Here the characteristics tables exist in their older shape, so the three columns are really
// added. ALTER TABLE appends, which puts unit_id after updated_at, whereas the version 1 file has
// it before is_system and has "unit" at the end. Code that reads these tables by position would
// thus get different columns from the two files.
TEST(SchemaUpgrade, FromVersion3AddsMissingColumnsLast) {
    const Opened o = openFixture(3);
    // The first 15 messages are one start line, three added columns, ten steps from v6 to v15 and
    // the closing line with the columns. Messages after those would not fail this test.
    EXPECT_EQ(
        o.log.mid(0, 15),
        (QStringList{
            "DatabaseService._onUpgrade: oldVersion=3, newVersion=15",
            "DatabaseService._onUpgrade: added missing unit_id column to characteristics",
            "DatabaseService._onUpgrade: added missing pos_visible column to category_characteristics",
            "DatabaseService._onUpgrade: added missing is_hidden column to category_characteristics",
            "DatabaseService._onUpgrade: added characteristic_id indexes (v6)",
            "DatabaseService._onUpgrade: added sale_payments table (v7)",
            "DatabaseService._onUpgrade: added sale_refunds tables (v8)",
            "DatabaseService._onUpgrade: added shifts tables (v9)",
            "DatabaseService._onUpgrade: added the till and its outbox (v10)",
            "DatabaseService._onUpgrade: added stock_takes tables (v11)",
            "DatabaseService._onUpgrade: added purchase_orders tables (v12)",
            "DatabaseService._onUpgrade: added the shop's settings columns (v13)",
            "DatabaseService._onUpgrade: added the closed shifts' guards (v14)",
            "DatabaseService._onUpgrade: added held_carts tables (v15)",
            "DatabaseService: opened at schemaVersion=15, characteristics columns=[id, name, internal_key, data_type, "
            "description, unit, is_system, is_active, created_at, updated_at, unit_id], category_characteristics "
            "columns=[id, category_id, characteristic_id, display_order, is_required, pos_visible, is_hidden]",
        }));
}

// Starts where the characteristics columns are complete, so the steps before v6 must stay silent
// and the ones from v6 on must run.
TEST(SchemaUpgrade, FromVersion5OnlyAddsTheIndexesThePaymentsAndTheRefundsTables) {
    const Opened o = openFixture(5);
    // One start line, ten steps from v6 to v15 and the closing line make 12. It is an ASSERT
    // because the entries below are read by index, and a shorter list would be read past its end.
    ASSERT_EQ(o.log.size(), 12);
    EXPECT_EQ(o.log[0], QStringLiteral("DatabaseService._onUpgrade: oldVersion=5, newVersion=15"));
    EXPECT_EQ(o.log[1], QStringLiteral("DatabaseService._onUpgrade: added characteristic_id indexes (v6)"));
    EXPECT_EQ(o.log[2], QStringLiteral("DatabaseService._onUpgrade: added sale_payments table (v7)"));
    EXPECT_EQ(o.log[3], QStringLiteral("DatabaseService._onUpgrade: added sale_refunds tables (v8)"));
    EXPECT_EQ(o.log[4], QStringLiteral("DatabaseService._onUpgrade: added shifts tables (v9)"));
    EXPECT_EQ(o.log[5], QStringLiteral("DatabaseService._onUpgrade: added the till and its outbox (v10)"));
    EXPECT_EQ(o.log[6], QStringLiteral("DatabaseService._onUpgrade: added stock_takes tables (v11)"));
    EXPECT_EQ(o.log[7], QStringLiteral("DatabaseService._onUpgrade: added purchase_orders tables (v12)"));
    EXPECT_EQ(o.log[8], QStringLiteral("DatabaseService._onUpgrade: added the shop's settings columns (v13)"));
    EXPECT_EQ(o.log[9], QStringLiteral("DatabaseService._onUpgrade: added the closed shifts' guards (v14)"));
    EXPECT_EQ(o.log[10], QStringLiteral("DatabaseService._onUpgrade: added held_carts tables (v15)"));
    // An exact list in order: the fixture itself has no such index, so these are what the upgrade
    // creates, in the sequence of the schema table. An index added, renamed or created at another
    // point of the upgrade has to be changed here too.
    EXPECT_EQ(o.indexes, (QStringList{"idx_cat_char_characteristic_id",
                                      "idx_pcv_characteristic_id",
                                      "idx_sale_payments_sale_id",
                                      "idx_sale_refunds_sale_id",
                                      "idx_sale_refund_items_refund_id",
                                      "idx_sale_refund_items_product_id",
                                      "idx_shifts_one_open",
                                      "idx_shifts_opened_at",
                                      "idx_shift_cash_movements_shift",
                                      "idx_shift_sales_shift",
                                      "idx_shift_refunds_shift",
                                      "idx_outbox_events_unsent",
                                      "idx_categories_uid",
                                      "idx_units_uid",
                                      "idx_stock_takes_status",
                                      "idx_stock_take_lines_product_id",
                                      "idx_stock_take_moves_line",
                                      "idx_purchase_orders_supplier",
                                      "idx_purchase_orders_created_at",
                                      "idx_purchase_order_lines_order",
                                      "idx_purchase_order_lines_product_id",
                                      "idx_held_carts_held_at",
                                      "idx_backup_history_created_at",
                                      "idx_tax_documents_sale",
                                      "idx_refund_reasons_sale",
                                      "idx_eta_receipts_sale"}));
    // Like backup_history, tax_documents appears in no upgrade message, so it is looked up by
    // name.
    EXPECT_TRUE(o.tables.contains(QStringLiteral("backup_history")));
    EXPECT_TRUE(o.tables.contains(QStringLiteral("tax_documents")));
}

// A file of the previous version keeps its sales and gains the payments table, whose
// rows then follow their sale.
TEST(SchemaUpgrade, FromVersion6AddsTheSalePaymentsTable) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inventory.db"));
    {
        // The inner scope ends the current database before the upgraded copy is opened, so the two
        // services never exist side by side.
        TestDatabase current;
        // Only the payment and refund tables are dropped, the items before the refunds they belong
        // to. The tables of later versions stay in the file although it now claims version 6, so
        // the steps that add them have to cope with finding them there.
        current.exec("INSERT INTO sales (id, subtotal, total_amount, payment_method) VALUES ('s1', 10, 10, 'cash');"
                     "DROP TABLE sale_payments; DROP TABLE sale_refund_items; DROP TABLE sale_refunds; "
                     "PRAGMA user_version = 6");
        // Closed before the copy, so that the file on disk holds the changes made above and no
        // connection is still writing to it.
        TestEnv::wait(current.service().close());
        // QFile::copy does not overwrite and returns false on failure. The ASSERT then ends the
        // test, since the rest would be about some other file.
        ASSERT_TRUE(QFile::copy(current.path(), path));
    }
    DebugLogger::init();
    DatabaseService service;
    TestEnv::wait(service.openFile(path));
    const QStringList log = logMessages();
    // Stops the test before log[0] to log[2] are read from a list that is too short.
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log[0], QStringLiteral("DatabaseService._onUpgrade: oldVersion=6, newVersion=15"));
    EXPECT_EQ(log[1], QStringLiteral("DatabaseService._onUpgrade: added sale_payments table (v7)"));
    // Gives the first field of the first row as text, so numbers are compared as strings. The SQL
    // is captured by value and so stays with the query for as long as it is held.
    auto scalar = [&service](std::string sql) {
        return TestEnv::wait(service.run([sql](SQLite::Database& c) { return c.execAndGet(sql).getString(); }));
    };
    EXPECT_EQ(scalar("PRAGMA user_version"), "15");
    EXPECT_EQ(scalar("SELECT group_concat(id) FROM sales"), "s1");
    // The existing sale gets no payment row made up for it: the table starts empty.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sale_payments"), "0");
    EXPECT_EQ(log[2], QStringLiteral("DatabaseService._onUpgrade: added sale_refunds tables (v8)"));
    // Two counts joined as text: "0" and "0" give "00".
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sale_refunds") + scalar("SELECT COUNT(*) FROM sale_refund_items"), "00");
    // The new table's rules hold on the upgraded file: a known sale, a known method, and
    // cash tendered at least the amount.
    const char* refused[] = {
        "INSERT INTO sale_payments (id, sale_id, method, amount) VALUES ('x', 'nope', 'cash', 1)",
        "INSERT INTO sale_payments (id, sale_id, method, amount) VALUES ('x', 's1', 'cheque', 1)",
        "INSERT INTO sale_payments (id, sale_id, method, amount, tendered) VALUES ('x', 's1', 'cash', 5, 4)",
    };
    // The exception thrown inside the callback comes out of wait(), which is where EXPECT_THROW
    // sees it. All three statements can use the id 'x' because a refused insert leaves no row
    // behind.
    for (const char* sql : refused)
        EXPECT_THROW(TestEnv::wait(service.run([sql](SQLite::Database& c) { c.exec(sql); })), SQLite::Exception) << sql;
    // The counterpart of the refused rows: 5 tendered for 4 in cash is accepted, and a card
    // payment needs no tendered value.
    TestEnv::wait(service.run([](SQLite::Database& c) {
        c.exec("INSERT INTO sale_payments (id, sale_id, method, amount, tendered) VALUES ('a', 's1', 'cash', 4, 5);"
               "INSERT INTO sale_payments (id, sale_id, method, amount) VALUES ('b', 's1', 'card', 6)");
    }));
    // 4 in cash and 6 by card give 10. The text is "10.0" and not "10" because SQLite sums the
    // amounts as floating point.
    EXPECT_EQ(scalar("SELECT SUM(amount) FROM sale_payments WHERE sale_id = 's1'"), "10.0");
}

// An upgrade must be all or nothing. If it stopped halfway with some tables created, the next
// attempt would start from a file that matches no version.
TEST(SchemaUpgrade, FailureRollsBackAndKeepsTheVersion) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inventory.db"));
    {
        SQLite::Database raw(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // A view where the characteristics table should be: the tables of the first step are
        // created, then altering the view fails.
        raw.exec("CREATE VIEW characteristics AS SELECT 1 AS x; PRAGMA user_version = 1;");
    }
    DatabaseService service;
    // The error must reach whoever opened the file and not be swallowed.
    EXPECT_THROW(TestEnv::wait(service.openFile(path)), SQLite::Exception);
    // A connection of the test's own, read-only by default in SQLiteCpp, so what is checked is the
    // state of the file and not what the failed service believes.
    SQLite::Database raw(path.toStdString());
    EXPECT_EQ(raw.execAndGet("PRAGMA user_version").getInt(), 1);
    // Created by the step that ran before the failure, so finding none shows that the rollback
    // took back finished statements as well as the failing one.
    EXPECT_EQ(raw.execAndGet("SELECT COUNT(*) FROM sqlite_master WHERE name = 'characteristic_options'").getInt(), 0);
}

// A file of the previous version keeps its sales and gains the shifts' tables with their
// guards: a closed shift's report cannot be changed on the upgraded file either.
TEST(SchemaUpgrade, FromVersion8AddsTheShiftsTablesAndTheirGuards) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inventory.db"));
    {
        TestDatabase current;
        // The tables that refer to shifts go first and shifts last. The stock take tables are
        // removed along with their trigger, while the sale stays to be looked for after the
        // upgrade.
        current.exec("INSERT INTO sales (id, subtotal, total_amount, payment_method) VALUES ('s1', 10, 10, 'cash');"
                     "DROP TABLE z_reports; DROP TABLE shift_refunds; DROP TABLE shift_sales; "
                     "DROP TABLE shift_cash_movements; DROP TABLE shifts; "
                     "DROP TRIGGER trg_stock_take_moves; DROP TABLE stock_take_moves; DROP TABLE stock_take_lines; "
                     "DROP TABLE stock_takes; PRAGMA user_version = 8");
        TestEnv::wait(current.service().close());
        ASSERT_TRUE(QFile::copy(current.path(), path));
    }
    DebugLogger::init();
    DatabaseService service;
    TestEnv::wait(service.openFile(path));
    const QStringList log = logMessages();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("DatabaseService._onUpgrade: oldVersion=8, newVersion=15"));
    EXPECT_EQ(log[1], QStringLiteral("DatabaseService._onUpgrade: added shifts tables (v9)"));
    // Runs statements without a result. An SQLite error passes through wait() to the caller, which
    // the EXPECT_THROW checks below rely on.
    auto exec = [&service](std::string sql) {
        TestEnv::wait(service.run([sql](SQLite::Database& c) { c.exec(sql); }));
    };
    auto scalar = [&service](std::string sql) {
        return TestEnv::wait(service.run([sql](SQLite::Database& c) { return c.execAndGet(sql).getString(); }));
    };
    EXPECT_EQ(scalar("PRAGMA user_version"), "15");
    EXPECT_EQ(scalar("SELECT group_concat(id) FROM sales"), "s1");
    // Both rows must exist before the updates are tried: an UPDATE that matches no row fires no
    // row trigger and would succeed quietly. The shift is inserted with closed_at already set, so
    // it counts as closed from the start.
    exec("INSERT INTO shifts (id, opened_at, opened_by, opening_float, closed_at) "
         "VALUES ('a', '2026-01-01 08:00:00', 'Mona', 5, '2026-01-01 18:00:00');"
         "INSERT INTO z_reports (shift_id, number, issued_at, figures, document) "
         "VALUES ('a', 1, '2026-01-01 18:00:00', '{}', '[]')");
    EXPECT_THROW(exec("UPDATE z_reports SET document = '[1]'"), SQLite::Exception);
    // A change from 5 to 6 on the closed shift. No WHERE is needed, as 'a' is the only shift in
    // the table.
    EXPECT_THROW(exec("UPDATE shifts SET opening_float = 6"), SQLite::Exception);
    // Two shifts without closed_at in one statement. The closed shift 'a' does not stand in the
    // way of a new one, so it is the second open row that breaks the rule, and the failed
    // statement leaves neither behind.
    EXPECT_THROW(exec("INSERT INTO shifts (id, opened_at, opened_by, opening_float) "
                      "VALUES ('b', '2026-01-02 08:00:00', 'Mona', 1), ('c', '2026-01-02 08:00:00', 'Omar', 1)"),
                 SQLite::Exception)
        << "one open shift per till";
}

// A file of version 9 becomes one till's: its documents are numbered in the order
// they were made (whole and part refunds in one series, drafts not at all), categories and
// units get their uids, and the counters continue after them.
TEST(SchemaUpgrade, FromVersion9NumbersTheDocumentsInTheOrderTheyWereMade) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inventory.db"));
    {
        TestDatabase current;
        // The rows are inserted out of date order on purpose, and the sales' ids do not sort by
        // date either, so numbering by rowid or by id would give a different result. 'early' is
        // wholly refunded with updated_at on 4 March, and 'part' is a part refund of 3 March. The
        // draft 'd' is older than the completed 'a', so it would take the first number if drafts
        // were counted.
        current.exec(
            "INSERT INTO categories (name) VALUES ('A'), ('B'); INSERT INTO units (name, symbol) VALUES ('u', 'u');"
            "INSERT INTO sales (id, subtotal, total_amount, created_at, updated_at, status) VALUES "
            "('late', 1, 1, '2025-03-02 10:00:00', '2025-03-02 10:00:00', 'completed'),"
            "('early', 1, 1, '2025-03-01 09:00:00', '2025-03-04 08:00:00', 'refunded'),"
            "('middle', 1, 1, '2025-03-01 12:00:00', '2025-03-01 12:00:00', 'completed');"
            "INSERT INTO sale_refunds (id, sale_id, created_at) VALUES ('part', 'middle', '2025-03-03 08:00:00');"
            "INSERT INTO suppliers (id, company_name) VALUES ('s', 'S');"
            "INSERT INTO stock_entries (id, supplier_id, created_at) VALUES ('r2', 's', '2025-02-02'), "
            "('r1', 's', '2025-02-01');"
            "INSERT INTO stock_adjustments (id, reason, status, created_at) VALUES ('d', 'x', 'draft', '2025-01-01'), "
            "('a', 'x', 'completed', '2025-01-02');");
        // Runs the statements that do not drop a table, and of those that do, only the ones naming
        // the till, the events, the stock takes or the purchase orders. Other tables must stay,
        // because a version 9 file already has them: the refund 'part' inserted above is read
        // again after the upgrade.
        for (const std::string& statement : OlderFile::withoutUpgrades())
            if (statement.find("DROP TABLE") == std::string::npos || statement.find("till") != std::string::npos ||
                statement.find("_events") != std::string::npos || statement.find("stock_take") != std::string::npos ||
                statement.find("purchase_order") != std::string::npos)
                current.exec(statement);
        // Set after the loop, so the copied file says 9 whatever the statements before it did.
        current.exec("PRAGMA user_version = 9");
        TestEnv::wait(current.service().close());
        ASSERT_TRUE(QFile::copy(current.path(), path));
    }
    DebugLogger::init();
    DatabaseService service;
    TestEnv::wait(service.openFile(path));
    auto scalar = [&service](std::string sql) {
        return TestEnv::wait(service.run([sql](SQLite::Database& c) { return c.execAndGet(sql).getString(); }));
    };
    // The inner ORDER BY sets the order in which group_concat meets the rows. By created_at the
    // sales run 1 March 09:00, 1 March 12:00, 2 March, hence early, middle, late. A sale without a
    // number would drop out of the text, as joining NULL gives NULL and group_concat skips it.
    EXPECT_EQ(scalar("SELECT group_concat(id || '=' || number, ' ') FROM (SELECT * FROM sales ORDER BY number)"),
              "early=T1-000001 middle=T1-000002 late=T1-000003");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sales WHERE till_id = (SELECT till_id FROM till)"), "3");
    // One series for both kinds of refund: 'part' was made on 3 March and gets 1, while the whole
    // refund of 'early' is dated by the sale's updated_at, 4 March, and gets 2.
    EXPECT_EQ(scalar("SELECT refund_number FROM sales WHERE id = 'early'") + " " +
                  scalar("SELECT number FROM sale_refunds WHERE id = 'part'"),
              "T1-000002 T1-000001");
    EXPECT_EQ(scalar("SELECT group_concat(id || '=' || number, ' ') FROM (SELECT * FROM stock_entries ORDER BY id)"),
              "r1=T1-000001 r2=T1-000002");
    // IFNULL keeps the unnumbered draft visible as "d=-"; without it the row would vanish from the
    // text. The completed adjustment gets number 1 although the draft is older.
    EXPECT_EQ(scalar("SELECT group_concat(id || '=' || IFNULL(number, '-'), ' ') FROM "
                     "(SELECT * FROM stock_adjustments ORDER BY id)"),
              "a=T1-000001 d=-");
    // Five counters written side by side: three sales make the next 4, two refunds 3, two receipts
    // 3, one adjustment 2, and the event sequence still starts at 1, which reads "43321".
    EXPECT_EQ(scalar("SELECT next_sale_number || next_refund_number || next_receipt_number || next_adjustment_number "
                     "|| next_event_seq FROM till"),
              "43321");
    // Two categories and one unit give "2" and "1", so "21". DISTINCT makes a shared uid fail, and
    // the length condition leaves out missing or short ones.
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT uid) FROM categories WHERE length(uid) = 36") +
                  scalar("SELECT COUNT(DISTINCT uid) FROM units WHERE length(uid) = 36"),
              "21");
    EXPECT_EQ(scalar("PRAGMA user_version"), "15");
}

// A file of the previous version gains the counts, and a count on it follows the stock
// changes made after its start.
TEST(SchemaUpgrade, FromVersion10AddsTheStockTakes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inventory.db"));
    {
        TestDatabase current;
        // The trigger is dropped by name because it acts on changes to products, as the end of
        // this test shows, and so would not go with the stock take tables. The index on
        // purchase_order_id goes before its column, since SQLite refuses to drop a column that is
        // still indexed.
        current.exec(
            "INSERT INTO categories (id, name) VALUES (1, 'C'); INSERT INTO units (id, name, symbol) "
            "VALUES (1, 'U', 'u'); INSERT INTO products (id, name, category_id, unit_id, cost_price, "
            "selling_price, current_stock) VALUES ('p', 'P', 1, 1, 1, 2, 10);"
            "DROP TRIGGER trg_stock_take_moves; DROP TABLE stock_take_moves; DROP TABLE stock_take_lines; "
            "DROP TABLE stock_takes; DROP INDEX idx_stock_entries_purchase_order; DROP TABLE purchase_order_lines; "
            "DROP TABLE purchase_orders; ALTER TABLE stock_entries DROP COLUMN purchase_order_id; "
            "ALTER TABLE till DROP COLUMN next_order_number; PRAGMA user_version = 10");
        TestEnv::wait(current.service().close());
        ASSERT_TRUE(QFile::copy(current.path(), path));
    }
    DebugLogger::init();
    DatabaseService service;
    TestEnv::wait(service.openFile(path));
    const QStringList log = logMessages();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("DatabaseService._onUpgrade: oldVersion=10, newVersion=15"));
    EXPECT_EQ(log[1], QStringLiteral("DatabaseService._onUpgrade: added stock_takes tables (v11)"));
    EXPECT_EQ(log[2], QStringLiteral("DatabaseService._onUpgrade: added purchase_orders tables (v12)"));
    // Gives an empty string when the query has no row, where execAndGet would throw.
    auto scalar = [&service](std::string sql) {
        return TestEnv::wait(service.run([sql](SQLite::Database& c) {
            c.exec("SELECT 1");
            SQLite::Statement q(c, sql);
            return q.executeStep() ? q.getColumn(0).getString() : std::string();
        }));
    };
    EXPECT_EQ(scalar("PRAGMA user_version"), "15");
    // The order counts: the stock take and its line for 'p' must be there before the stock
    // changes, so that the trigger has a line to record the change against. Stock goes from 10,
    // the snapshot, to 7.
    TestEnv::wait(service.run([](SQLite::Database& c) {
        c.exec("INSERT INTO stock_takes (id, scope, started_at) VALUES ('t', 'all', '2026-01-01 10:00:00');"
               "INSERT INTO stock_take_lines (stock_take_id, product_id, position, snapshot) VALUES ('t', 'p', 1, 10);"
               "UPDATE products SET current_stock = current_stock - 3 WHERE id = 'p'");
    }));
    // The move holds the difference, 7 - 10 = -3, and not the new stock. Exactly one row is
    // expected, as a second would appear after a comma.
    EXPECT_EQ(scalar("SELECT group_concat(quantity) FROM stock_take_moves"), "-3.0");
}

// A file of the previous version gains the purchase orders: its receipts name none, its till
// numbers orders from one, and an order on it is received by a receipt that names it.
TEST(SchemaUpgrade, FromVersion11AddsThePurchaseOrders) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inventory.db"));
    {
        TestDatabase current;
        // The receipt 'r' is made before the column is dropped, so it stands for one written
        // before purchase orders existed.
        current.exec("INSERT INTO suppliers (id, company_name) VALUES ('s', 'S');"
                     "INSERT INTO stock_entries (id, supplier_id) VALUES ('r', 's');"
                     "DROP INDEX idx_stock_entries_purchase_order; DROP TABLE purchase_order_lines; "
                     "DROP TABLE purchase_orders; ALTER TABLE stock_entries DROP COLUMN purchase_order_id; "
                     "ALTER TABLE till DROP COLUMN next_order_number; PRAGMA user_version = 11");
        TestEnv::wait(current.service().close());
        ASSERT_TRUE(QFile::copy(current.path(), path));
    }
    DebugLogger::init();
    DatabaseService service;
    TestEnv::wait(service.openFile(path));
    const QStringList log = logMessages();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("DatabaseService._onUpgrade: oldVersion=11, newVersion=15"));
    EXPECT_EQ(log[1], QStringLiteral("DatabaseService._onUpgrade: added purchase_orders tables (v12)"));
    // Gives "-" for NULL and for no row at all, so that neither is mistaken for an empty text.
    auto scalar = [&service](std::string sql) {
        return TestEnv::wait(service.run([sql](SQLite::Database& c) {
            SQLite::Statement q(c, sql);
            return q.executeStep() && !q.getColumn(0).isNull() ? q.getColumn(0).getString() : std::string("-");
        }));
    };
    EXPECT_EQ(scalar("PRAGMA user_version"), "15");
    // The old receipt gets NULL and not some made-up order. As "-" could also mean that no receipt
    // is left, the count at the end of the test is what shows the row is still there.
    EXPECT_EQ(scalar("SELECT purchase_order_id FROM stock_entries"), "-");
    EXPECT_EQ(scalar("SELECT next_order_number FROM till"), "1");
    // The setup dropped this index, so the upgrade must have created it again along with the
    // column.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_stock_entries_purchase_order'"), "1");
    // The order is inserted before the receipt names it. The UPDATE has no WHERE because 'r' is
    // the only receipt.
    TestEnv::wait(service.run([](SQLite::Database& c) {
        c.exec("INSERT INTO purchase_orders (id, supplier_id, created_at, updated_at) VALUES ('o', 's', '2026-01-01', "
               "'2026-01-01'); UPDATE stock_entries SET purchase_order_id = 'o'");
    }));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM stock_entries WHERE purchase_order_id = 'o'"), "1");
}

// A file of the previous version gains the guards of its closed shifts: a sale of a closed
// shift stays, in it and with its payments; a sale of the open shift is still changed freely.
TEST(SchemaUpgrade, FromVersion13GuardsTheClosedShiftsSalesAndPayments) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inventory.db"));
    {
        TestDatabase current;
        // The guards are dropped first, as a version 13 file has none. The shift 'closed' then
        // takes its sale while still open and is closed afterwards, and only then is 'open'
        // inserted, because there may be just one open shift at a time. This leaves sale 'a' with
        // payment 'pa' in a closed shift, and 'b' with 'pb' in an open one.
        current.exec("DROP TRIGGER shift_sales_closed_stay; DROP TRIGGER sale_payments_closed_stay; "
                     "DROP TRIGGER sale_payments_closed_never_go; DROP TRIGGER sales_closed_never_go; "
                     "INSERT INTO shifts (id, opened_at, opened_by, opening_float) VALUES "
                     "('closed', '2026-01-01 08:00:00', 'Mona', 0); "
                     "INSERT INTO sales (id, subtotal, total_amount) VALUES ('a', 10, 10), ('b', 10, 10); "
                     "INSERT INTO sale_payments (id, sale_id, method, amount) VALUES ('pa', 'a', 'cash', 10), "
                     "('pb', 'b', 'card', 10); "
                     "INSERT INTO shift_sales (sale_id, shift_id) VALUES ('a', 'closed'); "
                     "UPDATE shifts SET closed_at = '2026-01-01 18:00:00' WHERE id = 'closed'; "
                     "INSERT INTO shifts (id, opened_at, opened_by, opening_float) VALUES "
                     "('open', '2026-01-02 08:00:00', 'Mona', 0); "
                     "INSERT INTO shift_sales (sale_id, shift_id) VALUES ('b', 'open'); "
                     "DROP TABLE held_cart_lines; DROP TABLE held_carts; PRAGMA user_version = 13");
        TestEnv::wait(current.service().close());
        ASSERT_TRUE(QFile::copy(current.path(), path));
    }
    DebugLogger::init();
    DatabaseService service;
    TestEnv::wait(service.openFile(path));
    const QStringList log = logMessages();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("DatabaseService._onUpgrade: oldVersion=13, newVersion=15"));
    EXPECT_EQ(log[1], QStringLiteral("DatabaseService._onUpgrade: added the closed shifts' guards (v14)"));
    // Tells whether a statement was rejected. The exception is caught inside the callback, so the
    // caller gets a plain bool and can expect either outcome. A statement that matches no row
    // counts as accepted.
    const auto refused = [&service](std::string sql) {
        return TestEnv::wait(service.run([sql](SQLite::Database& c) {
            try {
                c.exec(sql);
                return false;
            } catch (const SQLite::Exception&) {
                return true;
            }
        }));
    };
    // These four aim at existing rows of the closed shift, and their order matters when one fails:
    // if this delete went through, sale 'a' would no longer belong to a closed shift and the
    // checks after it would say little.
    EXPECT_TRUE(refused("DELETE FROM shift_sales WHERE sale_id = 'a'"));
    EXPECT_TRUE(refused("UPDATE sale_payments SET amount = 4 WHERE id = 'pa'"));
    EXPECT_TRUE(refused("DELETE FROM sale_payments WHERE id = 'pa'"));
    EXPECT_TRUE(refused("DELETE FROM sales WHERE id = 'a'"));
    // The same kinds of change to the open shift's payment must pass, which shows that the guards
    // look at the shift and do not simply lock the payments.
    EXPECT_FALSE(refused("UPDATE sale_payments SET amount = 4 WHERE id = 'pb'"));
    EXPECT_FALSE(refused("DELETE FROM sale_payments WHERE id = 'pb'"));
}

// A file of the previous version gains the held carts, empty, and keeps its sales.
TEST(SchemaUpgrade, FromVersion14AddsTheHeldCarts) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inventory.db"));
    {
        TestDatabase current;
        // The lines go before the carts they belong to. Nothing else is removed, so the step to
        // version 15 is the only one with work to do.
        current.exec("DROP TABLE held_cart_lines; DROP TABLE held_carts; PRAGMA user_version = 14");
        TestEnv::wait(current.service().close());
        ASSERT_TRUE(QFile::copy(current.path(), path));
    }
    DebugLogger::init();
    DatabaseService service;
    TestEnv::wait(service.openFile(path));
    const QStringList log = logMessages();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("DatabaseService._onUpgrade: oldVersion=14, newVersion=15"));
    EXPECT_EQ(log[1], QStringLiteral("DatabaseService._onUpgrade: added held_carts tables (v15)"));
    // Returns "-" for NULL or no row, as in the version 11 test.
    auto scalar = [&service](std::string sql) {
        return TestEnv::wait(service.run([sql](SQLite::Database& c) {
            SQLite::Statement q(c, sql);
            return q.executeStep() && !q.getColumn(0).isNull() ? q.getColumn(0).getString() : std::string("-");
        }));
    };
    EXPECT_EQ(scalar("PRAGMA user_version"), "15");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM held_carts"), "0");
    // The line is accepted although this test puts no product 'p' in the file, so a held line does
    // not depend on the product's row. The cart itself is inserted first.
    TestEnv::wait(service.run([](SQLite::Database& c) {
        c.exec("INSERT INTO held_carts (id, held_at) VALUES ('h', '2026-01-01 10:00:00');"
               "INSERT INTO held_cart_lines (held_cart_id, position, product_id, quantity) VALUES ('h', 0, 'p', 2)");
    }));
    // The quantity 2 comes back as "2.0" because the column stores floating point.
    EXPECT_EQ(scalar("SELECT quantity FROM held_cart_lines WHERE held_cart_id = 'h'"), "2.0");
}
