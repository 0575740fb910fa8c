#include "core/utils/stored_time.h"
#include "features/purchasing/data/datasources/reorder_datasource.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace purchasing;

namespace {

const QDateTime kNow(QDate(2026, 6, 30), QTime(18, 0));

struct Sale {
    int daysAgo;
    double quantity;
    const char* status = "completed";
};

struct Case {
    const char* product;
    double stock;
    double minimum;
    std::vector<Sale> sales;
    bool listed;
    double average;
    std::optional<double> daysLeft;
    double suggested;
};

}  // namespace

// Over 30 days, to 14 days of stock.
TEST(ReorderSuggestions, SalesHistoriesGiveTheAverageTheDaysLeftAndTheQuantityToOrder) {
    const Case cases[] = {
        {"steady", 5, 10, {{1, 10}, {10, 10}, {29, 10}}, true, 1.0, 5.0, 9},
        {"unsold", 2, 10, {}, true, 0, std::nullopt, 8},  // to its minimum
        {"only recent counts", 0, 5, {{5, 60}, {40, 100}, {3, 50, "refunded"}}, true, 2.0, 0.0, 28},
        {"above its minimum", 12, 10, {{2, 30}}, false, 0, std::nullopt, 0},
        {"slow at its minimum", 10, 10, {{2, 3}}, true, 0.1, 100.0, 0},
        {"fractional pace", 1, 2, {{1, 20}, {2, 25}}, true, 1.5, 1.0 / 1.5, 20},
    };
    TestDatabase db;
    std::string sql = "INSERT INTO categories (id, name) VALUES (1, 'C'); INSERT INTO units (id, name, symbol) VALUES "
                      "(1, 'U', 'u');";
    int saleNumber = 0;
    for (const Case& c : cases) {
        sql += "INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, min_stock, "
               "current_stock) VALUES ('" +
               std::string(c.product) + "', '" + c.product + "', 'SKU " + c.product + "', 1, 1, 3, 5, " +
               std::to_string(c.minimum) + ", " + std::to_string(c.stock) + ");";
        for (const Sale& sale : c.sales) {
            const std::string id = "s" + std::to_string(++saleNumber);
            const std::string at = storedLocalTime(kNow.addDays(-sale.daysAgo)).toStdString();
            sql += "INSERT INTO sales (id, subtotal, total_amount, created_at, status) VALUES ('" + id + "', 1, 1, '" +
                   at + "', '" + sale.status + "');";
            sql += "INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total) VALUES ('" + id +
                   "i', '" + id + "', '" + c.product + "', " + std::to_string(sale.quantity) + ", 1, 1);";
        }
    }
    // The steady and unsold products came last from Beta, the recent one last from Alpha
    // (after Beta), the fractional one was never received.
    sql += "INSERT INTO suppliers (id, company_name) VALUES ('a', 'Alpha'), ('b', 'Beta');"
           "INSERT INTO stock_entries (id, supplier_id, receipt_date) VALUES "
           "('r1', 'b', '2026-05-01 10:00:00'), ('r2', 'a', '2026-05-02 10:00:00');"
           "INSERT INTO stock_entry_items (id, stock_entry_id, product_id, quantity, cost_price, total) VALUES "
           "('l1', 'r1', 'steady', 1, 2.5, 2.5), ('l2', 'r1', 'unsold', 1, 1.75, 1.75), "
           "('l3', 'r1', 'only recent counts', 1, 9, 9), ('l4', 'r2', 'only recent counts', 1, 4.25, 4.25),"
           "('l5', 'r1', 'slow at its minimum', 1, 1, 1);";
    db.exec(sql);

    ReorderDatasource datasource(db.shared());
    const auto result = TestEnv::wait(datasource.suggestions(30, 14, kNow));
    ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    const QList<ReorderSuggestion>& list = result.data();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const ReorderSuggestion& s) { return s.productId == c.product; });
        ASSERT_EQ(found != list.end(), c.listed);
        if (!c.listed) continue;
        EXPECT_DOUBLE_EQ(found->figures.averageDailySales, c.average);
        ASSERT_EQ(found->figures.daysLeft.has_value(), c.daysLeft.has_value());
        if (c.daysLeft) {
            EXPECT_NEAR(*found->figures.daysLeft, *c.daysLeft, 1e-9);
        }
        EXPECT_EQ(found->figures.suggested, c.suggested);
    }
    // Grouped by the latest receipt's supplier, those never received last; its cost goes with it.
    QStringList order;
    for (const ReorderSuggestion& s : list) order << s.supplierName + QLatin1Char('/') + s.productId;
    EXPECT_EQ(order, (QStringList{"Alpha/only recent counts", "Beta/slow at its minimum", "Beta/steady", "Beta/unsold",
                                  "/fractional pace"}));
    EXPECT_EQ(list[0].lastCost, 4.25);
    EXPECT_EQ(list.back().lastCost, 3);
}
