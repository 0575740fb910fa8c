#include "core/database/kept_totals_watch.h"

#include "core/database/consistency_check.h"
#include "core/database/database_service.h"
#include "core/database/kept_totals_notice.h"
#include "core/storage/preference_store.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Transaction.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace KeptTotalsWatchTest {

// Two recent days of sales (one line without a cost at sale), a sale a year before, a
// receipt and an adjustment.
void seedShop(TestDatabase& db) {
    db.exec(
        "INSERT INTO categories (id, name) VALUES (1, 'Food'); INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc');"
        "INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price, current_stock) VALUES "
        "('tea', 'Tea', 1, 1, 2, 5, 10), ('rice', 'Rice', 1, 1, 1, 4, 20), ('salt', 'Salt', 1, 1, 1, 2, 0);"
        "INSERT INTO sales (id, subtotal, total_amount, created_at, payment_method, status) VALUES "
        "('s1', 16, 16, '2026-03-01 10:00:00', 'cash', 'completed'), "
        "('s2', 15, 15, '2026-03-02 11:00:00', 'card', 'refunded'), "
        "('old', 4, 4, '2025-03-02 09:00:00', 'cash', 'completed');"
        "INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale) VALUES "
        "('l1', 's1', 'tea', 2, 5, 10, 1.5), ('l2', 's1', 'rice', 1.5, 4, 6, NULL), ('l3', 's2', 'tea', 3, 5, 15, 2), "
        "('l4', 'old', 'salt', 2, 2, 4, 1);"
        "INSERT INTO suppliers (id, company_name) VALUES ('sup', 'Mill');"
        "INSERT INTO stock_entries (id, supplier_id, receipt_date) VALUES ('r1', 'sup', '2026-03-01 08:00:00');"
        "INSERT INTO stock_entry_items (id, stock_entry_id, product_id, quantity, cost_price, total) VALUES "
        "('e1', 'r1', 'rice', 10, 1, 10);"
        "INSERT INTO stock_adjustments (id, reason, created_at, status) VALUES ('a1', 'Count', '2026-03-02 18:00:00', "
        "'completed');"
        "INSERT INTO stock_adjustment_items (id, stock_adjustment_id, product_id, current_stock, adjustment_quantity, "
        "new_stock, cost_price, inventory_value_change) VALUES ('j1', 'a1', 'tea', 5, -2, 3, 2, -4)");
}

QStringList checkFindings(TestDatabase& db) {
    return TestEnv::wait(db.service().run([](SQLite::Database& c) { return ConsistencyCheck::findings(c); }));
}

QDateTime at(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }

struct Shop {
    TestDatabase db;
    QTemporaryDir home;
    PreferenceStore preferences{home.filePath(QStringLiteral("preferences.json"))};
    QDateTime now = at("2026-03-02T12:00:00");
    // Parts of a fixed size (0: as the application sizes them), on a clock that stands still.
    int partRows = 0;
    std::function<void(const QString&, int)> betweenParts;
    std::map<QString, int> parts;
    KeptTotalsWatch watch;

    explicit Shop(int rows = 0) : partRows(rows), watch(db.shared(), options()) { seedShop(db); }

    KeptTotalsWatch::Options options() {
        KeptTotalsWatch::Options o;
        o.now = [this] { return now; };
        if (partRows > 0) {
            o.clockMs = [] { return qint64(0); };
            o.firstPartRows = o.maxPartRows = partRows;
        }
        o.betweenParts = [this](const QString& table, int part, qint64) {
            parts[table] = part + 1;
            if (betweenParts) betweenParts(table, part);
        };
        return o;
    }
};

// Twelve products p00..p11, each sold on a day of its own in the recent days and a year
// before, received and adjusted: every kept table has a dozen keys or more.
void seedWideShop(TestDatabase& db) {
    std::string sql;
    for (int i = 0; i < 12; ++i) {
        const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
        const std::string p = "'p" + n + "'";
        const std::string day = "'2026-02-" + n.substr(0, 1) + std::to_string(1 + i % 9) + " 10:00:00'";
        const std::string oldDay = "'2025-0" + std::to_string(1 + i % 9) + "-1" + n.substr(1) + " 09:00:00'";
        sql += "INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price, current_stock) VALUES "
               "(" +
               p + ", 'Item " + n +
               "', 1, 1, 1, 3, 50);"
               "INSERT INTO sales (id, subtotal, total_amount, created_at, payment_method) VALUES "
               "('w" +
               n + "', 6, 6, " + day + ", 'cash'), ('v" + n + "', 3, 3, " + oldDay +
               ", 'card');"
               "INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale) "
               "VALUES ('wl" +
               n + "', 'w" + n + "', " + p + ", 2, 3, 6, " + (i % 3 ? "1" : "NULL") + "), ('vl" + n + "', 'v" + n +
               "', " + p +
               ", 1, 3, 3, 1);"
               "INSERT INTO stock_entries (id, supplier_id, receipt_date) VALUES ('wr" +
               n + "', 'sup', " + day +
               ");"
               "INSERT INTO stock_entry_items (id, stock_entry_id, product_id, quantity, cost_price, total) VALUES "
               "('wre" +
               n + "', 'wr" + n + "', " + p +
               ", 5, 1, 5);"
               "INSERT INTO stock_adjustments (id, reason, created_at) VALUES ('wa" +
               n + "', 'Count', " + oldDay +
               ");"
               "INSERT INTO stock_adjustment_items (id, stock_adjustment_id, product_id, current_stock, "
               "adjustment_quantity, new_stock, cost_price, inventory_value_change) VALUES ('waj" +
               n + "', 'wa" + n + "', " + p + ", 50, -1, 49, 1, -1);";
    }
    db.exec(sql);
}

}  // namespace KeptTotalsWatchTest

using namespace KeptTotalsWatchTest;

// Each kept table, its figures edited by hand: the pass that covers the edited row rebuilds it
// from the rows, logs what it found, and the figures read afterwards are the rows' again.
TEST(KeptTotalsWatch, FiguresEditedInEachKeptTableAreRebuiltFromTheRows) {
    enum class Pass { recent, history };
    struct Case {
        const char* table;
        std::string edit;
        Pass pass;
        std::string read;      // a figure the edit changed
        const char* expected;  // as the rows give it
    };
    const Case cases[] = {
        {"catalogue_totals",
         "UPDATE catalogue_totals SET products = products + 5, inventory_value = inventory_value + 1000000",
         Pass::recent, "SELECT products || ' ' || inventory_value FROM catalogue_totals", "3 40.0"},
        {"product_sales_totals", "UPDATE product_sales_totals SET units_sold = 99 WHERE product_id = 'tea'",
         Pass::recent, "SELECT units_sold FROM product_sales_totals WHERE product_id = 'tea'", "2.0"},
        {"product_sales_totals",
         "INSERT INTO product_sales_totals (product_id, units_sold, revenue, first_line) VALUES ('ghost', 500, 9000, 0)",
         Pass::history, "SELECT COUNT(*) FROM product_sales_totals WHERE product_id = 'ghost'", "0"},
        {"sale_line_figures", "UPDATE sale_line_figures SET lines = 7 WHERE sale_id = 's1'", Pass::recent,
         "SELECT lines FROM sale_line_figures WHERE sale_id = 's1'", "2"},
        {"sale_profit_figures", "UPDATE sale_profit_figures SET revenue = 1e6 WHERE id = 's2'", Pass::recent,
         "SELECT revenue FROM sale_profit_figures WHERE id = 's2'", "15.0"},
        {"sales_day_totals", "UPDATE sales_day_totals SET revenue = revenue + 200000 WHERE day = '2026-03-01'",
         Pass::recent, "SELECT revenue FROM sales_day_totals WHERE day = '2026-03-01'", "16.0"},
        {"sales_day_totals", "UPDATE sales_day_totals SET revenue = revenue + 200000 WHERE day = '2025-03-02'",
         Pass::history, "SELECT revenue FROM sales_day_totals WHERE day = '2025-03-02'", "4.0"},
        {"sales_day_uncosted", "DELETE FROM sales_day_uncosted", Pass::recent,
         "SELECT quantity FROM sales_day_uncosted WHERE product_id = 'rice'", "1.5"},
        {"stock_day_totals", "UPDATE stock_day_totals SET quantity = 0 WHERE kind = 'purchase'", Pass::recent,
         "SELECT quantity FROM stock_day_totals WHERE kind = 'purchase'", "10.0"},
        {"product_day_movements", "UPDATE product_day_movements SET quantity = 40 WHERE product_id = 'tea'",
         Pass::recent, "SELECT group_concat(quantity, ' ') FROM product_day_movements WHERE product_id = 'tea'",
         "2.0 2.0 3.0"},
        {"product_day_movements", "DELETE FROM product_day_movements WHERE product_id = 'salt'", Pass::history,
         "SELECT quantity FROM product_day_movements WHERE product_id = 'salt'", "2.0"},
        {"sale_history_rows", "UPDATE sale_history_rows SET names = '', lines = 0 WHERE id = 's2'", Pass::recent,
         "SELECT replace(names, char(10), '|') || ' ' || lines FROM sale_history_rows WHERE id = 's2'", "|tea 1"},
    };
    // As the application sizes the parts (one each on this shop), and a key a part.
    for (const int partRows : {0, 1})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.table + (" after " + c.edit) + " in parts of " + std::to_string(partRows));
            Shop shop(partRows);
            shop.db.exec(c.edit);
            ASSERT_FALSE(checkFindings(shop.db).isEmpty());

            const KeptTotalsWatch::Outcome outcome =
                TestEnv::wait(c.pass == Pass::recent ? shop.watch.verifyRecent() : shop.watch.verifyHistory());

            EXPECT_TRUE(outcome.ran);
            EXPECT_EQ(outcome.rebuilt, QStringList{QString::fromLatin1(c.table)});
            EXPECT_EQ(outcome.failed, QStringList());
            EXPECT_EQ(shop.db.scalar(c.read), c.expected);
            EXPECT_EQ(checkFindings(shop.db), QStringList());
            const QString log = TestEnv::readDebugLog();
            EXPECT_TRUE(
                log.contains(QStringLiteral("KeptTotals: %1 differed from its rows").arg(QString::fromLatin1(c.table))))
                << log.toStdString();
            EXPECT_TRUE(log.contains(
                c.pass == Pass::recent
                    ? QStringLiteral("KeptTotals: the days from 2026-01-31 on and the catalogue verified; rebuilt: ")
                    : QStringLiteral("KeptTotals: the whole history verified; rebuilt: ")))
                << log.toStdString();
        }
}

// Every start compares the whole history, whatever an earlier one found; an idle moment
// compares it when this open of the file has not had it compared whole for a day: a file
// opened again (a restore) is compared at the next idle moment.
TEST(KeptTotalsWatch, EveryStartAndTheFirstIdleMomentOfAnOpenCompareTheWholeHistory) {
    const std::string oldDay = "SELECT revenue FROM sales_day_totals WHERE day = '2025-03-02'";
    const auto damageOldDay = [&](Shop& shop) {
        shop.db.exec("UPDATE sales_day_totals SET revenue = 1000 WHERE day = '2025-03-02'");
    };

    Shop shop;
    // A sound file: the start runs the whole history too and leaves it as it was.
    KeptTotalsWatch::Outcome outcome = TestEnv::wait(shop.watch.afterStart());
    EXPECT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.rebuilt, QStringList());
    EXPECT_TRUE(TestEnv::readDebugLog().contains(
        QStringLiteral("KeptTotals: the whole history verified; every figure agreed with the rows")));

    // An hour on, an old day damaged: another start finds it.
    damageOldDay(shop);
    shop.now = shop.now.addSecs(3600);
    outcome = TestEnv::wait(shop.watch.afterStart());
    EXPECT_EQ(outcome.rebuilt, QStringList{QStringLiteral("sales_day_totals")});
    EXPECT_EQ(shop.db.scalar(oldDay), "4.0");

    // The same open, compared whole this morning: an idle moment the same day does nothing...
    damageOldDay(shop);
    shop.now = at("2026-03-02T20:00:00");
    outcome = TestEnv::wait(shop.watch.whenIdle());
    EXPECT_FALSE(outcome.ran);
    EXPECT_EQ(shop.db.scalar(oldDay), "1000.0");
    // ...one a day later compares it.
    shop.now = at("2026-03-03T13:00:00");
    outcome = TestEnv::wait(shop.watch.whenIdle());
    EXPECT_EQ(outcome.rebuilt, QStringList{QStringLiteral("sales_day_totals")});
    EXPECT_EQ(shop.db.scalar(oldDay), "4.0");

    // The file closed, damaged meanwhile and opened again, as a restore does: the next idle
    // moment compares it, however recent the last comparison of the file open before.
    TestEnv::wait(shop.db.service().close());
    {
        SQLite::Database raw(shop.db.path().toStdString(), SQLite::OPEN_READWRITE);
        raw.exec("UPDATE sales_day_totals SET revenue = 1000 WHERE day = '2025-03-02'");
    }
    TestEnv::wait(shop.db.service().reopen());
    shop.now = shop.now.addSecs(60);
    outcome = TestEnv::wait(shop.watch.whenIdle());
    EXPECT_EQ(outcome.rebuilt, QStringList{QStringLiteral("sales_day_totals")});
    EXPECT_EQ(shop.db.scalar(oldDay), "4.0");
    EXPECT_EQ(checkFindings(shop.db), QStringList());
}

// A watch that has not compared the whole history yet (its start pass has not come, or
// failed) compares it at the first idle moment; the preferences' mark an earlier build kept
// of its last comparison, set to the moment, is not taken for one.
TEST(KeptTotalsWatch, AFileNeverComparedSinceItsOpenIsComparedAtTheFirstIdleMoment) {
    Shop shop;
    shop.preferences.setString(QStringLiteral("keptTotals.historyVerifiedAt"), shop.now.toString(Qt::ISODate));
    shop.db.exec("UPDATE sales_day_totals SET revenue = 1000 WHERE day = '2025-03-02'");

    const KeptTotalsWatch::Outcome outcome = TestEnv::wait(shop.watch.whenIdle());

    EXPECT_EQ(outcome.rebuilt, QStringList{QStringLiteral("sales_day_totals")});
    EXPECT_EQ(shop.db.scalar("SELECT revenue FROM sales_day_totals WHERE day = '2025-03-02'"), "4.0");
}

// A pass that rebuilt figures says which tables once, for the pages showing them; a pass
// that found every figure right says nothing.
TEST(KeptTotalsWatch, APassThatRebuiltFiguresAnnouncesItsTables) {
    Shop shop;
    QSignalSpy rebuilt(&KeptTotalsNotice::instance(), &KeptTotalsNotice::rebuilt);

    TestEnv::wait(shop.watch.afterStart());
    EXPECT_EQ(rebuilt.count(), 0);

    shop.db.exec("UPDATE sales_day_totals SET revenue = 1000 WHERE day = '2025-03-02';"
                 "UPDATE catalogue_totals SET inventory_value = 5e6");
    TestEnv::wait(shop.watch.verifyHistory());
    ASSERT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(rebuilt.at(0).at(0).toStringList(),
              (QStringList{QStringLiteral("sales_day_totals"), QStringLiteral("catalogue_totals")}));
}

// Each kept table but the catalogue's is compared in parts of its keys, each part a turn of
// its own on the worker: a figure damaged in the table's last part is found and rebuilt
// there, whichever pass runs.
TEST(KeptTotalsWatch, ATableIsComparedInPartsAndADamagedFigureInALaterPartIsRebuilt) {
    struct Case {
        const char* table;
        const char* key;
        const char* column;  // a figure of the row with the largest key
    };
    const Case cases[] = {
        {"product_sales_totals", "product_id", "units_sold"},
        {"sale_line_figures", "sale_id", "units"},
        {"sale_profit_figures", "id", "revenue"},
        {"sales_day_totals", "day", "revenue"},
        {"sales_day_uncosted", "day", "quantity"},
        {"stock_day_totals", "day", "quantity"},
        {"sale_history_rows", "id", "total_amount"},
        {"product_day_movements", "product_id", "quantity"},
    };
    for (const bool recent : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.table) + (recent ? " recent" : " history"));
            Shop shop(2);
            seedWideShop(shop.db);
            const std::string table(c.table);
            const std::string last =
                "SELECT " + std::string(c.key) + " FROM " + table + " ORDER BY " + c.key + " DESC LIMIT 1";
            const std::string lastKey = shop.db.scalar(last);
            ASSERT_FALSE(lastKey.empty());
            const std::string read = "SELECT group_concat(" + std::string(c.column) + ", ' ') FROM " + table +
                                     " WHERE " + c.key + " = '" + lastKey + "'";
            const std::string sound = shop.db.scalar(read);
            shop.db.exec("UPDATE " + table + " SET " + c.column + " = " + c.column + " + 1000 WHERE " + c.key + " = '" +
                         lastKey + "'");

            const KeptTotalsWatch::Outcome outcome =
                TestEnv::wait(recent ? shop.watch.verifyRecent() : shop.watch.verifyHistory());

            EXPECT_EQ(outcome.rebuilt, QStringList{QString::fromLatin1(c.table)});
            EXPECT_EQ(outcome.failed, QStringList());
            EXPECT_EQ(shop.db.scalar(read), sound);
            EXPECT_EQ(checkFindings(shop.db), QStringList());
            EXPECT_GE(shop.parts[QString::fromLatin1(c.table)], 3);
            EXPECT_EQ(shop.parts[QStringLiteral("catalogue_totals")], 1);
            EXPECT_EQ(outcome.turns, [&] {
                int turns = 0;
                for (const auto& [name, parts] : shop.parts) turns += parts;
                return turns;
            }());
        }
    }
}

// Sales, a refund, a receipt and an adjustment committed between two parts of each table,
// in keys already compared and in keys not compared yet: never taken for a difference, and
// the figures still agree with the rows afterwards.
TEST(KeptTotalsWatch, WritesBetweenTwoPartsAreNeitherMissedNorTakenForDifferences) {
    for (const bool recent : {true, false}) {
        SCOPED_TRACE(recent ? "recent" : "history");
        Shop shop(2);
        seedWideShop(shop.db);
        std::vector<QFuture<void>> writes;
        int round = 0;
        shop.betweenParts = [&](const QString&, int part) {
            if (part != 0) return;
            // Queued now, the writes run before the next part, as a page's would.
            // 'a…' sorts before every sale's id, 'z…' after; p00 is the first product, p11 in a
            // later part; v1# is an old sale moved to today, its lines stored long before.
            std::string sql = R"(
                INSERT INTO sales (id, subtotal, total_amount, created_at, payment_method) VALUES
                    ('a#', 9, 9, '2026-03-02 11:00:00', 'cash'), ('z#', 4, 4, '2026-03-02 11:30:00', 'card');
                INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, cost_price_at_sale)
                    VALUES ('al#', 'a#', 'p00', 3, 3, 9, 1), ('zl#', 'z#', 'p11', 1, 4, 4, NULL);
                UPDATE sales SET status = 'refunded' WHERE id = 'v0#' OR id = 'w0#';
                UPDATE sales SET created_at = '2026-03-02 09:30:00' WHERE id = 'v1#';
                INSERT INTO stock_entries (id, supplier_id, receipt_date) VALUES ('ar#', 'sup', '2026-03-02 08:00:00');
                INSERT INTO stock_entry_items (id, stock_entry_id, product_id, quantity, cost_price, total) VALUES
                    ('are#', 'ar#', 'p00', 4, 1, 4), ('arf#', 'ar#', 'p11', 2, 1, 2);
                INSERT INTO stock_adjustments (id, reason, created_at) VALUES ('aa#', 'Count', '2025-01-01 07:00:00');
                INSERT INTO stock_adjustment_items (id, stock_adjustment_id, product_id, current_stock,
                    adjustment_quantity, new_stock, cost_price, inventory_value_change)
                    VALUES ('aaj#', 'aa#', 'p11', 50, 2, 52, 1, 2))";
            for (std::size_t at = sql.find('#'); at != std::string::npos; at = sql.find('#', at))
                sql.replace(at, 1, std::to_string(round));
            ++round;
            // Queued now, the writes run before the next part, as a page's would.
            writes.push_back(shop.db.service().run([sql](SQLite::Database& db) {
                SQLite::Transaction transaction(db);
                db.exec(sql);
                transaction.commit();
            }));
        };

        const KeptTotalsWatch::Outcome outcome =
            TestEnv::wait(recent ? shop.watch.verifyRecent() : shop.watch.verifyHistory());

        for (QFuture<void>& write : writes) TestEnv::wait(std::move(write));
        EXPECT_EQ(round, 9);
        EXPECT_EQ(outcome.rebuilt, QStringList());
        EXPECT_EQ(outcome.failed, QStringList());
        EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM sales"), "45");
        EXPECT_EQ(checkFindings(shop.db), QStringList());
    }
}
