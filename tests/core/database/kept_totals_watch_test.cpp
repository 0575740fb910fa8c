#include "core/database/kept_totals_watch.h"

#include "core/database/consistency_check.h"
#include "core/database/database_service.h"
#include "core/storage/preference_store.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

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
        "INSERT INTO stock_adjustments (id, reason, created_at) VALUES ('a1', 'Count', '2026-03-02 18:00:00');"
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
    KeptTotalsWatch watch{db.shared(), preferences, options()};

    Shop() { seedShop(db); }

    KeptTotalsWatch::Options options() {
        KeptTotalsWatch::Options o;
        o.now = [this] { return now; };
        return o;
    }
};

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
         "SELECT replace(names, char(10), '|') || ' ' || lines FROM sale_history_rows WHERE id = 's2'", "|Tea 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table + (" after " + c.edit));
        Shop shop;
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

// A start compares the recent days only, and a sound file is left as it was; an old day
// damaged waits for the whole history, which a start runs once its last run is a week old
// and an idle moment once it is a day old.
TEST(KeptTotalsWatch, TheWholeHistoryRunsWhenItsTimeHasComeAndRecentDaysAtEveryStart) {
    Shop shop;
    const std::string oldDay = "SELECT revenue FROM sales_day_totals WHERE day = '2025-03-02'";

    // Never compared: the start runs the whole history too, and finds a sound file.
    KeptTotalsWatch::Outcome outcome = TestEnv::wait(shop.watch.afterStart());
    EXPECT_TRUE(outcome.ran);
    EXPECT_EQ(outcome.rebuilt, QStringList());
    EXPECT_TRUE(TestEnv::readDebugLog().contains(
        QStringLiteral("KeptTotals: the whole history verified; every figure agreed with the rows")));

    // Six days on, an old day damaged: the start leaves it, being out of its days.
    shop.db.exec("UPDATE sales_day_totals SET revenue = 1000 WHERE day = '2025-03-02'");
    shop.now = shop.now.addDays(6);
    outcome = TestEnv::wait(shop.watch.afterStart());
    EXPECT_TRUE(outcome.ran);
    EXPECT_EQ(shop.db.scalar(oldDay), "1000.0");
    // An idle moment the same day as the last whole run does nothing either.
    shop.now = at("2026-03-02T20:00:00");
    outcome = TestEnv::wait(shop.watch.whenIdle());
    EXPECT_FALSE(outcome.ran);
    EXPECT_EQ(shop.db.scalar(oldDay), "1000.0");

    // A day after the last whole run, an idle moment runs it.
    shop.now = at("2026-03-03T13:00:00");
    outcome = TestEnv::wait(shop.watch.whenIdle());
    EXPECT_EQ(outcome.rebuilt, QStringList{QStringLiteral("sales_day_totals")});
    EXPECT_EQ(shop.db.scalar(oldDay), "4.0");

    // A week after it, a start runs it.
    shop.db.exec("UPDATE sales_day_totals SET revenue = 1000 WHERE day = '2025-03-02'");
    shop.now = shop.now.addDays(6);
    TestEnv::wait(shop.watch.afterStart());
    EXPECT_EQ(shop.db.scalar(oldDay), "1000.0");
    shop.now = shop.now.addDays(1);
    outcome = TestEnv::wait(shop.watch.afterStart());
    EXPECT_EQ(outcome.rebuilt, QStringList{QStringLiteral("sales_day_totals")});
    EXPECT_EQ(shop.db.scalar(oldDay), "4.0");
}
