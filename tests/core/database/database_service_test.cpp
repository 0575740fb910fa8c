/*
 * Checks the database service against real SQLite files: the schema of a new file, its
 * constraints, opening and closing, the statement cache, errors and versions. Work goes to the
 * service as a function given to run(), which gets the connection; the test blocks on the returned
 * task, so captured references stay valid while the work runs. BoundStatement takes a prepared
 * statement from the service's cache and gives it back when it goes out of scope, which is why the
 * scopes in the cache tests matter. A service needs an open file before run(), and close() must be
 * followed by reopen() before further work.
 */
#include "core/database/database_service.h"
#include "core/database/bound_statement.h"
#include "core/database/kept_totals.h"
#include "core/database/schema.h"
#include "core/logger/debug_logger.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Lists the schema's objects of one type by rowid, which is the order they were created in, so
// callers can compare order as well as names. SQLite's own objects, such as the automatic indexes
// behind UNIQUE and PRIMARY KEY, start with "sqlite_" and are left out.
std::vector<std::string> names(TestDatabase& db, const std::string& type) {
    return TestEnv::wait(db.service().run([type](SQLite::Database& c) {
        std::vector<std::string> out;
        // The statement lives inside the work, so it is finalized before the result is handed back
        // and does not keep the connection busy.
        SQLite::Statement q(
            c, "SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
        // Parameters count from 1, while the columns read below count from 0.
        q.bind(1, type);
        while (q.executeStep()) out.push_back(q.getColumn(0).getString());
        return out;
    }));
}

}  // namespace

TEST(DatabaseService, NewFileHoldsTheWholeSchemaAndNoRows) {
    TestDatabase db;
    // Order counts here: a new table belongs at the place where the schema creates it, not simply
    // at the end. The _data, _idx, _content, _docsize and _config tables are made by SQLite's
    // full-text search along with sale_search and product_search, so they follow their index
    // directly.
    const std::vector<std::string> tables{"categories",
                                          "units",
                                          "products",
                                          "suppliers",
                                          "stock_entries",
                                          "stock_entry_items",
                                          "sales",
                                          "sale_items",
                                          "stock_adjustments",
                                          "stock_adjustment_items",
                                          "settings",
                                          "backup_history",
                                          "characteristics",
                                          "characteristic_options",
                                          "category_characteristics",
                                          "product_characteristic_values",
                                          "product_characteristic_options",
                                          "product_characteristic_audit",
                                          "sale_payments",
                                          "sale_refunds",
                                          "sale_refund_items",
                                          "shifts",
                                          "shift_cash_movements",
                                          "shift_sales",
                                          "shift_refunds",
                                          "z_reports",
                                          "till",
                                          "outbox_events",
                                          "applied_events",
                                          "stock_takes",
                                          "stock_take_lines",
                                          "stock_take_moves",
                                          "purchase_orders",
                                          "purchase_order_lines",
                                          "held_carts",
                                          "held_cart_lines",
                                          "tax_documents",
                                          "refund_reasons",
                                          "eta_receipts",
                                          "product_sales_totals",
                                          "sale_line_figures",
                                          "sale_profit_figures",
                                          "sales_day_totals",
                                          "sales_day_uncosted",
                                          "stock_day_totals",
                                          "catalogue_totals",
                                          "sale_history_rows",
                                          "product_day_movements",
                                          "sale_search",
                                          "sale_search_data",
                                          "sale_search_idx",
                                          "sale_search_content",
                                          "sale_search_docsize",
                                          "sale_search_config",
                                          "product_search",
                                          "product_search_data",
                                          "product_search_idx",
                                          "product_search_content",
                                          "product_search_docsize",
                                          "product_search_config",
                                          "kept_totals_version"};
    EXPECT_EQ(names(db, "table"), tables);
    const auto indexes = names(db, "index");
    // backup history, seventeen, sale payments, the three of the refunds, the five of the
    // shifts, the till's four, the three of the stock takes, the four of the purchase orders and
    // the receipts' one, the held carts' one, the tax journal's, the refund reasons', the
    // e-receipts', one till's sales by time, then the sale totals', the uncosted lines' and the
    // low-stock products'
    EXPECT_EQ(indexes.size(), 47u);
    // The positions follow from the counts above: backup history is 0, the seventeen are 1 to 17,
    // sale payments 18, refunds 19 to 21, shifts 22 to 26, the till's four 27 to 30, stock takes
    // 31 to 33 and purchase orders 34 to 37. An index added in the middle moves all the numbers
    // after it.
    EXPECT_EQ(indexes.front(), "idx_backup_history_created_at");
    EXPECT_EQ(indexes[17], "idx_cat_char_category_id");
    EXPECT_EQ(indexes[18], "idx_sale_payments_sale_id");
    EXPECT_EQ(indexes[19], "idx_sale_refunds_sale_id");
    EXPECT_EQ(indexes[22], "idx_shifts_one_open");
    EXPECT_EQ(indexes[27], "idx_outbox_events_unsent");
    EXPECT_EQ(indexes[30], "idx_sales_till_id");
    EXPECT_EQ(indexes[31], "idx_stock_takes_status");
    EXPECT_EQ(indexes[34], "idx_purchase_orders_supplier");
    EXPECT_EQ(indexes[38], "idx_stock_entries_purchase_order");
    EXPECT_EQ(indexes[39], "idx_held_carts_held_at");
    EXPECT_EQ(indexes[40], "idx_tax_documents_sale");
    EXPECT_EQ(indexes[41], "idx_refund_reasons_sale");
    EXPECT_EQ(indexes[42], "idx_eta_receipts_sale");
    EXPECT_EQ(indexes[43], "idx_sales_till_created");
    EXPECT_EQ(indexes[44], "idx_product_sales_totals_units");
    EXPECT_EQ(indexes[45], "idx_sale_items_uncosted");
    EXPECT_EQ(indexes.back(), "idx_products_low_stock");
    // Triggers are compared by name and order only; a changed body passes here and needs a test of
    // its own.
    EXPECT_EQ(names(db, "trigger"), (std::vector<std::string>{"z_reports_never_change",
                                                              "z_reports_never_go",
                                                              "shifts_closed_stay",
                                                              "shifts_never_go",
                                                              "shift_cash_movements_stay",
                                                              "shift_cash_movements_never_go",
                                                              "shift_cash_movements_open_only",
                                                              "shift_sales_stay",
                                                              "shift_sales_open_only",
                                                              "shift_refunds_stay",
                                                              "shift_refunds_never_go",
                                                              "shift_refunds_open_only",
                                                              "trg_categories_uid",
                                                              "trg_units_uid",
                                                              "trg_stock_take_moves",
                                                              "shift_sales_closed_stay",
                                                              "sales_closed_never_go",
                                                              "sale_payments_closed_stay",
                                                              "sale_payments_closed_never_go",
                                                              "tax_documents_never_change",
                                                              "tax_documents_never_go",
                                                              "tax_documents_keep_their_sale",
                                                              "eta_receipts_never_change",
                                                              "eta_receipts_never_go",
                                                              "trg_sale_items_totals_insert",
                                                              "trg_sale_items_totals_delete",
                                                              "trg_sale_items_totals_update",
                                                              "trg_sales_totals_time",
                                                              "trg_sale_items_figures_insert",
                                                              "trg_sale_items_figures_delete",
                                                              "trg_sale_items_figures_update",
                                                              "trg_sales_profit_insert",
                                                              "trg_sales_profit_update",
                                                              "trg_sales_profit_delete",
                                                              "trg_sale_items_profit_insert",
                                                              "trg_sale_items_profit_delete",
                                                              "trg_sale_items_profit_update",
                                                              "trg_sales_day_insert",
                                                              "trg_sales_day_update",
                                                              "trg_sales_day_delete",
                                                              "trg_sale_items_day_insert",
                                                              "trg_sale_items_day_delete",
                                                              "trg_sale_items_day_update",
                                                              "trg_stock_entry_items_day_insert",
                                                              "trg_stock_entry_items_day_delete",
                                                              "trg_stock_entry_items_day_update",
                                                              "trg_stock_entries_day_insert",
                                                              "trg_stock_entries_day_update",
                                                              "trg_stock_entries_day_delete",
                                                              "trg_stock_adjustment_items_day_insert",
                                                              "trg_stock_adjustment_items_day_delete",
                                                              "trg_stock_adjustment_items_day_update",
                                                              "trg_stock_adjustments_day_insert",
                                                              "trg_stock_adjustments_day_update",
                                                              "trg_stock_adjustments_day_delete",
                                                              "trg_catalogue_figures_insert",
                                                              "trg_catalogue_figures_delete",
                                                              "trg_catalogue_figures_update",
                                                              "trg_sales_history_rows_insert",
                                                              "trg_sales_history_rows_update",
                                                              "trg_sales_history_rows_delete",
                                                              "trg_sale_items_history_rows_insert",
                                                              "trg_sale_items_history_rows_delete",
                                                              "trg_sale_items_history_rows_update",
                                                              "trg_products_history_rows_insert",
                                                              "trg_products_history_rows_update",
                                                              "trg_products_history_rows_delete",
                                                              "trg_sale_items_movements_insert",
                                                              "trg_sale_items_movements_delete",
                                                              "trg_sale_items_movements_update",
                                                              "trg_sales_movements_insert",
                                                              "trg_sales_movements_update",
                                                              "trg_sales_movements_delete",
                                                              "trg_stock_entry_items_movements_insert",
                                                              "trg_stock_entry_items_movements_delete",
                                                              "trg_stock_entry_items_movements_update",
                                                              "trg_stock_entries_movements_insert",
                                                              "trg_stock_entries_movements_update",
                                                              "trg_stock_entries_movements_delete",
                                                              "trg_stock_adjustment_items_movements_insert",
                                                              "trg_stock_adjustment_items_movements_delete",
                                                              "trg_stock_adjustment_items_movements_update",
                                                              "trg_stock_adjustments_movements_insert",
                                                              "trg_stock_adjustments_movements_update",
                                                              "trg_stock_adjustments_movements_delete",
                                                              "trg_sale_search_insert",
                                                              "trg_sale_search_update",
                                                              "trg_sale_search_delete",
                                                              "trg_product_search_insert",
                                                              "trg_product_search_update",
                                                              "trg_product_search_delete"}));
    // Written out rather than taken from Schema::kVersion, so raising the version also means
    // coming here, where the lists of tables, indexes and triggers are checked.
    EXPECT_EQ(db.scalar("PRAGMA user_version"), "15");
    // SQLite keeps this setting per connection, not in the file, so it has to be switched on each
    // time a connection is opened.
    EXPECT_EQ(db.scalar("PRAGMA foreign_keys"), "1");
    for (const auto& table : tables) {
        // The search indexes' own tables hold their settings from the start.
        if (table.starts_with("kept_totals_") || table.find("_search_") != std::string::npos) continue;
        // The catalogue's figures are one row, of zeros; the till is this installation.
        EXPECT_EQ(db.count(table), table == "catalogue_totals" || table == "till" ? 1 : 0) << table;
    }
    // The counts print as integers and the value as "0.0", which shows that inventory_value is
    // held as a real number even when it is zero.
    EXPECT_EQ(db.scalar("SELECT products || ' ' || low_stock || ' ' || inventory_value FROM catalogue_totals"),
              "0 0 0.0");
    // group_concat joins all rows into one text, so a second version row would give something like
    // "1,2" and fail as well.
    EXPECT_EQ(db.scalar("SELECT group_concat(version) FROM kept_totals_version"), std::to_string(KeptTotals::kVersion));
    // Asked from inside run(), where the service's work is done, rather than from the test's own
    // thread.
    EXPECT_TRUE(TestEnv::wait(db.service().run([&db](SQLite::Database&) { return db.service().keptTotalsUsable(); })));
}

TEST(DatabaseService, ForeignKeysAndChecksAreEnforced) {
    TestDatabase db;
    // Ids are left to SQLite: the first row of an empty table gets 1, and the product below refers
    // to category 1 and unit 1.
    db.exec("INSERT INTO categories(name) VALUES ('Tools')");
    db.exec("INSERT INTO units(name, symbol) VALUES ('Piece', 'pc')");
    db.exec(
        "INSERT INTO products(id, name, category_id, unit_id, cost_price, selling_price) VALUES ('p1', 'Lamp', 1, 1, 1, 2)");
    // A category that still has a product cannot be deleted; the product is neither removed nor
    // left without a category.
    EXPECT_THROW(db.exec("DELETE FROM categories WHERE id = 1"), SQLite::Exception);

    db.exec("INSERT INTO sales(id) VALUES ('s1')");
    db.exec(
        "INSERT INTO sale_items(id, sale_id, product_id, quantity, selling_price, total) VALUES ('i1', 's1', 'p1', 1, 2, 2)");
    // Lines belong to their sale, so deleting the sale takes them with it, unlike the category
    // above, which is held back by its product.
    db.exec("DELETE FROM sales WHERE id = 's1'");
    EXPECT_EQ(db.count("sale_items"), 0);

    // The second unit gets id 2, which the characteristic below refers to.
    db.exec("INSERT INTO units(name, symbol) VALUES ('Gram', 'g')");
    db.exec("INSERT INTO characteristics(id, name, data_type, unit_id) VALUES ('c1', 'Weight', 'number', 2)");
    db.exec("DELETE FROM units WHERE id = 2");
    // Here the reference is cleared instead: the characteristic stays and its unit becomes NULL,
    // which scalar() gives as an empty text.
    EXPECT_EQ(db.scalar("SELECT unit_id FROM characteristics WHERE id = 'c1'"), "");

    db.exec("INSERT INTO settings(id, store_name) VALUES (1, 'Shop')");
    // The settings are a single row: a second one under another id is refused.
    EXPECT_THROW(db.exec("INSERT INTO settings(id, store_name) VALUES (2, 'Other')"), SQLite::Exception);
    // The insert named only the id and the shop's name, so these three values are the column
    // defaults.
    EXPECT_EQ(db.scalar("SELECT currency || '|' || currency_symbol || '|' || tax_percentage FROM settings"),
              "EGP|E£|14.0");
}

TEST(DatabaseService, StateErrorsBeforeInitAndQuietClose) {
    // Neither init() nor openFile() is called on this service, so it has no path and no
    // connection.
    DatabaseService service;
    try {
        (void)service.databasePath();
        // Reached only if nothing was thrown. FAIL() returns from the test and throws nothing
        // itself, so the handler below does not catch it.
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "DatabaseService.databasePath read before init().");
    }
    // Closing with nothing open is allowed, so shutdown code need not know whether the file was
    // ever opened.
    EXPECT_NO_THROW(TestEnv::wait(service.close()));
    EXPECT_THROW(TestEnv::wait(service.run([](SQLite::Database&) { return 1; })), std::logic_error);
}

TEST(DatabaseService, CloseAndReopenServeLaterStatementsOnTheNewConnection) {
    TestDatabase db;
    db.exec("INSERT INTO units(name, symbol) VALUES ('Piece', 'pc')");
    TestEnv::wait(db.service().close());
    // A closed service answers with runtime_error, while one that was never opened gives
    // logic_error, so the two states can be told apart.
    EXPECT_THROW(db.exec("SELECT 1"), std::runtime_error);
    TestEnv::wait(db.service().reopen());
    // The row was written on the first connection and is read on the second, so it really reached
    // the file.
    EXPECT_EQ(db.count("units"), 1);
}

namespace {
// How many of the process's open files are this one (Linux: /proc/self/fd).
int openHandles(const QString& path) {
    int count = 0;
    // The links in /proc/self/fd show resolved paths, so a temporary directory reached through a
    // symlink would not match without canonical(). It throws if the file does not exist.
    const std::filesystem::path target = std::filesystem::canonical(path.toStdString());
    // A descriptor can be gone by the time its link is read. With an error code, read_symlink then
    // returns an empty path, which matches nothing, instead of throwing.
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd"))
        if (std::filesystem::read_symlink(fd.path(), error) == target) ++count;
    return count;
}
}  // namespace

// A cached statement answers each use with that use's values, also part-read before; and one
// cached when the file is closed or opened again leaves no handle on it.
TEST(DatabaseService, CachedStatementsAreFreshAtEachUseAndGoWithTheirConnection) {
    TestDatabase db;
    db.exec("INSERT INTO units(name, symbol) VALUES ('Piece', 'pc'), ('Box', 'bx')");
    DatabaseService& service = db.service();
    // The SQL text is the same for each symbol, so later calls meet the statement cached by the
    // first one and differ only in the bound value.
    const auto nameOf = [&service](const QString& symbol) {
        return TestEnv::wait(service.run([&service, symbol](SQLite::Database&) {
            const BoundStatement query(service, QStringLiteral("SELECT name FROM units WHERE symbol = ?"), {symbol});
            // Only one step is taken, so after a match the statement is left before its end. The
            // next use has to reset it, or it would go on from there.
            return query->executeStep() ? query->getColumn(0).getString() : std::string("none");
        }));
    };
    EXPECT_EQ(nameOf(QStringLiteral("pc")), "Piece");
    EXPECT_EQ(nameOf(QStringLiteral("bx")), "Box");
    // A value without a match must not bring back the row or the binding of the use before.
    EXPECT_EQ(nameOf(QStringLiteral("kg")), "none");
    // Shows that the counting finds the open file at all; otherwise the zero after close() would
    // prove nothing.
    ASSERT_GT(openHandles(db.path()), 0);
    TestEnv::wait(service.close());
    // SQLite does not let go of a file while prepared statements remain on its connection, so the
    // cached ones have to be finalized as part of closing.
    EXPECT_EQ(openHandles(db.path()), 0);
    TestEnv::wait(service.reopen());
    EXPECT_EQ(nameOf(QStringLiteral("pc")), "Piece");
    // Opened again without close() in between: the count of exactly 1 shows that the old
    // connection went, as a leftover would make it 2.
    TestEnv::wait(service.reopen());
    EXPECT_EQ(openHandles(db.path()), 1);
    EXPECT_EQ(nameOf(QStringLiteral("bx")), "Box");
}

namespace {
// Goes on from where the statement stands, so a row the caller has already stepped to is not
// repeated. The statement must not have reached its end before: SQLiteCpp throws when a finished
// statement is stepped again without a reset.
std::vector<std::string> readRest(const BoundStatement& query) {
    std::vector<std::string> read;
    while (query->executeStep()) read.push_back(query->getColumn(0).getString());
    return read;
}
}  // namespace

// A page reads its sales, then asks for their lines while the sales' statement is still
// held: when that new text fills the cache and it drops every cached statement, the one
// still held must stay usable until its reader lets go.
TEST(DatabaseService, ACachedStatementStillHeldOutlivesTheCacheDroppingIt) {
    TestDatabase db;
    db.exec("INSERT INTO units(name, symbol) VALUES ('Piece', 'pc'), ('Box', 'bx')");
    DatabaseService& service = db.service();
    const auto names = TestEnv::wait(service.run([&service](SQLite::Database&) {
        const BoundStatement held(service, QStringLiteral("SELECT name FROM units ORDER BY name"));
        std::vector<std::string> read;
        // Takes only "Box", the first by name, and leaves the statement in the middle of its rows.
        if (held->executeStep()) read.push_back(held->getColumn(0).getString());
        // Each number makes a different text, "SELECT 0" to "SELECT 79", so none of them can be
        // served by a statement that is already cached.
        for (int i = 0; i < 80; ++i) {
            const BoundStatement other(service, QStringLiteral("SELECT %1").arg(i));
            other->executeStep();
        }
        // If the held statement had been finalized or reset in the loop, this would fail or start
        // over with "Box" instead of giving just "Piece".
        for (const std::string& name : readRest(held)) read.push_back(name);
        return read;
    }));
    EXPECT_EQ(names, (std::vector<std::string>{"Box", "Piece"}));
    // The service must still work after the held statement has been let go.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM units"), "2");
}

// A page's statement used again and again while a session asks for many other texts (a
// search's change each time) stays prepared, and the cold ones go, so the cache stays within
// its size: SQLite's own count of the hot statement's runs covers every use.
TEST(DatabaseService, AStatementInUseStaysCachedWhileColdOnesGo) {
    TestDatabase db;
    db.exec("INSERT INTO units(name, symbol) VALUES ('Piece', 'pc')");
    DatabaseService& service = db.service();
    constexpr int kUses = 100;
    const std::string hot = "SELECT name FROM units WHERE symbol = ?";
    // Both numbers come from SQLite's list of live statements, not from the cache's own
    // bookkeeping.
    struct Seen {
        int hotRuns = 0;
        int prepared = 0;
    };
    // Everything happens in one run(), so the statements are counted on the same connection before
    // anything else can use it.
    const Seen seen = TestEnv::wait(service.run([&service, &hot](SQLite::Database& c) {
        for (int i = 0; i < kUses; ++i) {
            const BoundStatement query(service, QString::fromStdString(hot), {QStringLiteral("pc")});
            query->executeStep();
            for (int j = 0; j < 5; ++j) {
                // i * 5 + j runs from 0 to 499 without repeating, so each text is new to the
                // cache: round 0 asks for 0 to 4, round 1 for 5 to 9.
                const BoundStatement other(service, QStringLiteral("SELECT %1").arg(i * 5 + j));
                other->executeStep();
            }
        }
        Seen out;
        // The connection's own statements (the search indexes keep some) are not the cache's.
        for (sqlite3_stmt* s = sqlite3_next_stmt(c.getHandle(), nullptr); s; s = sqlite3_next_stmt(c.getHandle(), s)) {
            const std::string sql = sqlite3_sql(s);
            // The count belongs to one prepared statement and starts at zero when it is prepared.
            // Had the hot one been dropped and prepared again, it would show fewer than 100 runs.
            // The last argument, 0, reads the count without resetting it.
            if (sql == hot) out.hotRuns = sqlite3_stmt_status(s, SQLITE_STMTSTATUS_RUN, 0);
            // "SELECT " has seven characters; a text with nothing but digits from position 7 on,
            // such as "SELECT 123", is one of the cold ones. The hot text has letters there.
            const bool cold =
                sql.rfind("SELECT ", 0) == 0 && sql.find_first_not_of("0123456789", 7) == std::string::npos;
            if (sql == hot || cold) ++out.prepared;
        }
        return out;
    }));
    EXPECT_EQ(seen.hotRuns, kUses);
    EXPECT_LE(seen.prepared, static_cast<int>(DatabaseService::kStatementCacheSize));
    // The lower bound shows that cold statements are really kept: a cache that held only the hot
    // one, or emptied itself at each new text, could meet the upper bound too.
    EXPECT_GE(seen.prepared, static_cast<int>(DatabaseService::kStatementCacheSize) / 2);
}

// Two readers of one SQL at once (a statement read while the same text is asked for again)
// each read their own rows: the second gets a statement of its own, and once both let go the
// cached one serves again.
TEST(DatabaseService, OneReaderAtATimeHoldsACachedStatement) {
    TestDatabase db;
    db.exec("INSERT INTO units(name, symbol) VALUES ('Piece', 'pc'), ('Box', 'bx'), ('Gram', 'g')");
    DatabaseService& service = db.service();
    struct Read {
        std::vector<std::string> first, second;
        bool secondWasOwn = false;
        bool cachedAgain = false;
    };
    const Read read = TestEnv::wait(service.run([&service](SQLite::Database&) {
        const QString sql = QStringLiteral("SELECT name FROM units WHERE symbol <> ? ORDER BY name");
        Read r;
        // Kept only to compare addresses; nothing is read through it once the statement's reader
        // has gone.
        const SQLite::Statement* cached = nullptr;
        {
            // Leaves out the gram, so its rows are Box and Piece. One row is read before the
            // second reader comes.
            const BoundStatement first(service, sql, {QStringLiteral("g")});
            cached = &*first;
            if (first->executeStep()) r.first.push_back(first->getColumn(0).getString());
            {
                // Asks for the same text with another value while the first is between its rows.
                // On a shared statement, binding "pc" would need a reset and the first reader
                // would lose its place.
                const BoundStatement second(service, sql, {QStringLiteral("pc")});
                r.secondWasOwn = &*second != cached;
                r.second = readRest(second);
            }
            // The first reader goes on after the second has finished and must get "Piece", the row
            // that its own value "g" selects.
            for (const std::string& name : readRest(first)) r.first.push_back(name);
        }
        // Both earlier readers ended with their blocks, so the cached statement is free. Inside
        // the block this would get a separate one, as second did.
        const BoundStatement again(service, sql, {QStringLiteral("bx")});
        r.cachedAgain = &*again == cached;
        return r;
    }));
    EXPECT_EQ(read.first, (std::vector<std::string>{"Box", "Piece"}));
    EXPECT_EQ(read.second, (std::vector<std::string>{"Box", "Gram"}));
    EXPECT_TRUE(read.secondWasOwn);
    EXPECT_TRUE(read.cachedAgain);
}

// The cache is the worker's, inside the service's own run(): asked for from elsewhere it
// refuses, while a statement of its own serves any connection.
TEST(DatabaseService, ACachedStatementIsRefusedOutsideItsServicesRun) {
    TestDatabase db;
    TestDatabase other;
    DatabaseService& service = db.service();
    const QString sql = QStringLiteral("SELECT 1");
    // Called on the test's own thread, outside any run().
    EXPECT_THROW((void)BoundStatement(service, sql), std::logic_error);
    // Being inside some run() is not enough: this work belongs to the other service, so the first
    // service's cache still refuses. The error travels through the task to the waiting test.
    EXPECT_THROW(TestEnv::wait(other.service().run([&service, sql](SQLite::Database&) {
                     const BoundStatement query(service, sql);
                     return 0;
                 })),
                 std::logic_error);
    // Given a connection instead of a service, BoundStatement prepares a statement on it without
    // the cache, so the same work is accepted here.
    EXPECT_EQ(TestEnv::wait(other.service().run([sql](SQLite::Database& c) {
                  const BoundStatement query(c, sql);
                  return query->executeStep() ? query->getColumn(0).getInt() : 0;
              })),
              1);
}

TEST(DatabaseService, FailingWorkReachesTheCallerAndLaterWorkStillRuns) {
    TestDatabase db;
    // The missing table makes SQLite fail inside the work; the exception is carried by the task
    // and appears only when the task is awaited, with its type kept.
    auto failing = db.service().run([](SQLite::Database& c) { return c.execAndGet("SELECT * FROM missing").getInt(); });
    EXPECT_THROW(TestEnv::wait(failing), SQLite::Exception);
    // An error must not stop the service: the next work on the same connection is answered as
    // usual.
    EXPECT_EQ(db.scalar("SELECT 40 + 2"), "42");
}

// A file written by a newer build, or with a damaged version, is refused before anything is
// written to it: this build could otherwise damage data it does not understand.
TEST(DatabaseService, AFileOfAnUnknownSchemaVersionIsRefusedAndLeftByteForByte) {
    // Two versions above this build's and a negative one. The first two are counted from
    // Schema::kVersion, so they stay unknown when it is raised.
    for (const int version : {Schema::kVersion + 1, Schema::kVersion + 2, -1}) {
        SCOPED_TRACE(version);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("inventory.db"));
        // Apart from its version number the file is entirely valid, so the refusal can only come
        // from that number.
        TestDatabase written;  // a whole schema with rows, then stamped with the version
        written.exec("INSERT INTO units(name, symbol) VALUES ('Piece', 'pc'); PRAGMA user_version = " +
                     std::to_string(version));
        // Closed before copying, so that the copied file holds everything and nothing is still
        // pending on the connection.
        TestEnv::wait(written.service().close());
        ASSERT_TRUE(QFile::copy(written.path(), path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Taken before the service touches the copy; the comparison after the refused opening is
        // against these bytes.
        const QByteArray before = file.readAll();
        file.close();

        // Started before the opening, so that an upgrade begun there would leave its line in the
        // log read below.
        DebugLogger::init();
        DatabaseService service;
        try {
            TestEnv::wait(service.openFile(path));
            // ADD_FAILURE records the failure and goes on, so the checks on the service and the
            // file still run for this version.
            ADD_FAILURE() << "opened";
        } catch (const DatabaseVersionError& e) {
            EXPECT_EQ(e.fileVersion(), version);
            EXPECT_EQ(e.buildVersion(), Schema::kVersion);
            EXPECT_EQ(e.path(), path);
            // The semicolon ends the number, so a longer one that merely begins with the same
            // digits does not pass.
            EXPECT_NE(std::string(e.what()).find("schema version " + std::to_string(version) + ";"), std::string::npos);
        }
        // After a refusal the service is in the same state as one never opened: run() gives
        // logic_error, as before init().
        EXPECT_THROW(TestEnv::wait(service.run([](SQLite::Database&) { return 1; })), std::logic_error);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll() == before);
        // Besides the unchanged bytes, the log shows that no upgrade was even begun.
        EXPECT_FALSE(TestEnv::readDebugLog().contains(QStringLiteral("_onUpgrade")));
    }
}

// Another program holding the file for a moment makes a statement wait, not fail at once.
TEST(DatabaseService, TheConnectionWaitsForOtherProgramsLocks) {
    TestDatabase db;
    // The wait is in milliseconds, so by default a statement tries for up to five seconds before
    // it reports the file as busy.
    EXPECT_EQ(db.scalar("PRAGMA busy_timeout"), "5000");
    // The constructor's argument sets that wait. With 0 a locked file makes a statement fail at
    // once, which suits a test that does not want to sit out five seconds.
    DatabaseService quick(0);
    TestEnv::wait(quick.openFile(db.path()));
    EXPECT_EQ(
        TestEnv::wait(quick.run([](SQLite::Database& c) { return c.execAndGet("PRAGMA busy_timeout").getInt(); })), 0);
}
