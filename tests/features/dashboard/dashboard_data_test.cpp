#include "dashboard_fixture.h"

#include "core/database/consistency_check.h"
#include "core/localization/localization.h"
#include "core/utils/sale_calculator.h"
#include "core/utils/sql_row.h"
#include "features/dashboard/data/datasources/dashboard_queries.h"
#include "features/dashboard/data/repositories/dashboard_repository.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "support/test_env.h"

#include <SQLiteCpp/Statement.h>

#include <QMap>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>

using namespace dashboard;

namespace {

class DashboardData : public ::testing::Test, public DashboardFixture {};

TEST_F(DashboardData, EmptyDatabaseGivesZerosAndNoInsights) {
    db.exec("DELETE FROM categories");
    DashboardRepository repository(datasource);
    const ApiResult<DashboardModel> result = TestEnv::wait(repository.getDashboard());
    ASSERT_TRUE(result.isSuccess());
    const DashboardModel& model = result.data();
    const DashboardSummary& s = model.summary;
    EXPECT_EQ(s.todayRevenue, 0);
    EXPECT_EQ(s.yesterdayRevenue, 0);
    EXPECT_EQ(s.todayOrders, 0);
    EXPECT_EQ(s.averageOrderValue, 0);
    EXPECT_EQ(s.totalProducts, 0);
    EXPECT_EQ(s.totalCategories, 0);
    EXPECT_EQ(s.totalLowStockProducts, 0);
    EXPECT_EQ(s.inventoryValue, 0);
    EXPECT_EQ(s.revenueChangePercent, -1);
    EXPECT_FALSE(s.hasRevenueGrowth());
    EXPECT_EQ(model.weeklyRevenue, QList<double>(7, 0.0));
    EXPECT_EQ(model.weeklyOrders, QList<double>(7, 0.0));
    EXPECT_TRUE(model.topSellingProducts.isEmpty());
    EXPECT_TRUE(model.lowStockProducts.isEmpty());
    EXPECT_TRUE(model.recentSales.isEmpty());
    EXPECT_TRUE(model.recentStockEntries.isEmpty());
    EXPECT_TRUE(model.businessInsights.isEmpty());
}

// Days are calendar dates of the stored local time; today is the day the clocks go forward.
TEST_F(DashboardData, DayFiguresAndTheWeekFollowCalendarDates) {
    addProduct("p1", "Tea", 10);
    addSale("today-a", at(0, "00:00:00"), {{"p1", 1, 100}}, 10);  // net 90
    addSale("today-b", at(0, "23:59:59"), {{"p1", 3, 20}});       // 60, still today
    addSale("today-t", at(0, "02:30:00").replace(10, 1, "T"), {{"p1", 1, 0.5}});
    // Refunded and cancelled sales count nowhere.
    addSale("today-r", at(0, "12:00:00"), {{"p1", 1, 40}}, 0, "'refunded'");
    addSale("today-c", at(0, "13:00:00"), {{"p1", 1, 30}}, 0, "'cancelled'");
    addSale("yesterday-r", at(1, "12:00:00"), {{"p1", 1, 25}}, 0, "'refunded'");
    addSale("yesterday", at(1, "23:59:59"), {{"p1", 1, 100}});
    addSale("six-back", at(6, "00:00:00"), {{"p1", 2, 7}});
    addSale("seven-back", at(7, "23:59:59"), {{"p1", 1, 1000}});
    addSale("tomorrow", at(-1, "00:00:00"), {{"p1", 1, 1000}});

    const DashboardModel model = load();
    const DashboardSummary& s = model.summary;
    EXPECT_DOUBLE_EQ(s.todayRevenue, 150.5);
    EXPECT_EQ(s.todayOrders, 3);
    EXPECT_DOUBLE_EQ(s.averageOrderValue, 150.5 / 3);
    EXPECT_DOUBLE_EQ(s.yesterdayRevenue, 100);
    EXPECT_DOUBLE_EQ(s.revenueChangePercent, 50.5);
    EXPECT_EQ(model.weeklyRevenue, (QList<double>{14, 0, 0, 0, 0, 100, 150.5}));
    EXPECT_EQ(model.weeklyOrders, (QList<double>{1, 0, 0, 0, 0, 1, 3}));
}

TEST_F(DashboardData, RevenueChangeAndGrowth) {
    struct Case {
        double today, yesterday, change;
        bool growth;
    };
    for (const Case& c :
         {Case{150, 100, 50, true}, Case{50, 100, -50, false}, Case{0, 100, -100, false}, Case{80, 0, -1, false}}) {
        SCOPED_TRACE(c.today);
        db.exec("DELETE FROM sale_items; DELETE FROM sales; DELETE FROM products");
        addProduct("p1", "Tea", 10);
        if (c.today > 0) addSale("t", at(0), {{"p1", 1, c.today}});
        if (c.yesterday > 0) addSale("y", at(1), {{"p1", 1, c.yesterday}});
        const DashboardSummary s = load().summary;
        EXPECT_DOUBLE_EQ(s.revenueChangePercent, c.change);
        EXPECT_EQ(s.hasRevenueGrowth(), c.growth);
    }
}

TEST_F(DashboardData, LowStockIsAtOrBelowTheMinimum) {
    addProduct("critical", "Critical", 2, "5", 1.5);
    addProduct("warning", "Warning", 3, "5");
    addProduct("out", "Out", 0, "5");
    addProduct("equal", "Equal", 4, "4");
    addProduct("zero", "Zero", 0, "0");
    addProduct("above", "Above", 6, "5");
    addProduct("no-minimum", "No minimum", 0, "NULL");
    addProduct("fraction", "Fraction", 2.9, "3.5");

    const DashboardModel model = load();
    QStringList ids;
    for (const LowStockProductRef& product : model.lowStockProducts) ids << product.id;
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"critical", "equal", "fraction", "out", "warning", "zero"}));
    EXPECT_EQ(model.summary.totalLowStockProducts, 6);
    EXPECT_EQ(model.summary.totalProducts, 8);
    EXPECT_EQ(model.summary.totalCategories, 2);
    EXPECT_DOUBLE_EQ(model.summary.inventoryValue, 2 * 1.5 + 3 + 4 + 6 + 2.9);
    for (const LowStockProductRef& product : model.lowStockProducts) {
        if (product.id == "fraction") {
            EXPECT_EQ(product.currentStock, 2);
            EXPECT_EQ(product.minStock, 3);
        }
    }
}

TEST_F(DashboardData, RecentReceiptsKeepAllTheirLines) {
    addProduct("p1", "Tea", 10, "0", 1, "'T-1'");
    addSupplier("s1", "Nile Traders");
    addReceipt("big", "s1", at(0, "09:00:00"), 15, "p1");
    for (int i = 1; i <= 11; ++i) addReceipt("r" + std::to_string(i), "s1", at(i), 1, "p1");

    const QList<RecentStockEntryRef> entries = load().recentStockEntries;
    ASSERT_EQ(entries.size(), 10);
    EXPECT_EQ(entries[0].stockEntryId, "big");
    ASSERT_EQ(entries[0].lines.size(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(entries[0].lines[i].quantity, i + 1);
    EXPECT_EQ(entries[0].supplier.companyName, "Nile Traders");
    EXPECT_EQ(entries[0].lines[0].product.sku, "T-1");
    EXPECT_EQ(entries[9].stockEntryId, "r9");
}

TEST_F(DashboardData, RecentSalesAreTheLatestCompletedWithTheirLines) {
    addProduct("p1", "Tea", 10, "0", 2);
    addProduct("p2", "Coffee", 10, "0", 3);
    addSale("twin-a", at(0, "10:00:00"), {{"p1", 1, 5, "1.5"}, {"p2", 2, 6}}, 0, "'completed'", "NULL", "NULL");
    addSale("twin-b", at(0, "10:00:00"), {{"p2", 1, 6}});
    addSale("cancelled", at(0, "11:00:00"), {{"p1", 1, 5}}, 0, "'cancelled'");
    for (int i = 1; i <= 9; ++i) addSale("old" + std::to_string(i), at(i), {{"p1", 1, 5}});

    const QList<RecentSaleRef> sales = load().recentSales;
    ASSERT_EQ(sales.size(), 10);
    QStringList ids;
    for (const RecentSaleRef& sale : sales) ids << sale.saleId;
    EXPECT_TRUE(ids.contains("twin-a") && ids.contains("twin-b"));
    EXPECT_FALSE(ids.contains("cancelled"));
    EXPECT_FALSE(ids.contains("old9"));
    const RecentSaleRef& twin = sales[ids.indexOf("twin-a")];
    ASSERT_EQ(twin.items.size(), 2);
    EXPECT_EQ(twin.cashierName, "Admin");
    EXPECT_EQ(twin.paymentMethod, PaymentMethod::cash);
    EXPECT_DOUBLE_EQ(twin.items[0].product.costPrice, 1.5);
    EXPECT_DOUBLE_EQ(twin.items[1].product.costPrice, 3);
    EXPECT_EQ(sales[ids.indexOf("twin-b")].items.size(), 1);
    // The till's number comes with each sale; a sale stored without one has none.
    EXPECT_TRUE(twin.number.isEmpty());
}

TEST_F(DashboardData, RecentSalesCarryTheirTillsNumbers) {
    addProduct("p1", "Tea", 10, "0", 2);
    addSale("numbered", at(0, "10:00:00"), {{"p1", 1, 5}});
    addSale("plain", at(0, "09:00:00"), {{"p1", 1, 5}});
    db.exec("UPDATE sales SET number = 'T2-000314' WHERE id = 'numbered'");
    const QList<RecentSaleRef> sales = load().recentSales;
    ASSERT_EQ(sales.size(), 2);
    EXPECT_EQ(sales[0].saleId, "numbered");
    EXPECT_EQ(sales[0].number, "T2-000314");
    EXPECT_TRUE(sales[1].number.isEmpty());
}

TEST_F(DashboardData, TopSellersRankByUnitsWithTheirProfitAndShare) {
    for (int i = 1; i <= 7; ++i) addProduct("p" + std::to_string(i), "Item " + std::to_string(i), 100, "0", 2);
    // p1: 10 units at 5, half of them with a stored cost of 1, the rest at the current cost 2.
    addSale("a", at(3), {{"p1", 5, 5, "1"}, {"p1", 5, 5}, {"p2", 8, 20}});
    for (int i = 3; i <= 7; ++i) addSale("s" + std::to_string(i), at(2), {{"p" + std::to_string(i), double(i - 2), 1}});

    const QList<TopSellingProductRef> raw = load().topSellingProducts;
    ASSERT_EQ(raw.size(), 5);
    EXPECT_EQ(raw[0].id, "p1");
    EXPECT_EQ(raw[0].unitsSold, 10);
    EXPECT_DOUBLE_EQ(raw[0].revenue, 50);
    EXPECT_DOUBLE_EQ(raw[0].performance, 50 - (5 * 1 + 5 * 2));
    EXPECT_EQ(raw[1].id, "p2");
    EXPECT_EQ(raw[1].sku, "");

    const QList<TopSellingProductRef> shares = DashboardRepository::normalizePerformance(raw);
    EXPECT_DOUBLE_EQ(shares[0].performance, 50.0 / 160);
    EXPECT_DOUBLE_EQ(shares[1].performance, 1);
    EXPECT_EQ(shares[0].id, "p1");  // order unchanged

    QList<TopSellingProductRef> free = raw;
    for (TopSellingProductRef& product : free) product.revenue = 0;
    EXPECT_DOUBLE_EQ(DashboardRepository::normalizePerformance(free)[0].performance, raw[0].performance);
}

TEST_F(DashboardData, TopSellersWithEqualUnitsComeInTheOrderTheyFirstSold) {
    for (const char* id : {"a", "b", "c"}) addProduct(id, id, 10);
    addSale("first", at(5), {{"c", 1, 1}});
    addSale("second", at(4), {{"a", 2, 1}, {"b", 1, 1}});
    addSale("third", at(3), {{"c", 1, 1}, {"b", 1, 1}});
    QStringList ids;
    for (const TopSellingProductRef& product : load().topSellingProducts) ids << product.id;
    EXPECT_EQ(ids, (QStringList{"c", "a", "b"}));
}

// Refunded and cancelled sales sell nothing, whether the kept totals or the lines answer;
// a refund taken later takes its units out again.
TEST_F(DashboardData, TopSellersCountCompletedSalesOnly) {
    for (const char* id : {"a", "b", "c"}) addProduct(id, id, 100, "0", 1);
    addSale("done", at(3), {{"a", 1, 10}, {"b", 2, 4}});
    addSale("back", at(2), {{"a", 5, 10}}, 0, "'refunded'");
    addSale("void", at(1), {{"c", 9, 3}}, 0, "'cancelled'");
    const auto ranked = [this](bool kept) {
        const QList<TopSellingProductRef> products = TestEnv::wait(db.service().run([kept](SQLite::Database& c) {
            return DashboardQueries::topSellingProducts(c, DashboardQueries::FigureStatements(kept));
        }));
        QStringList rows;
        for (const TopSellingProductRef& p : products)
            rows << QStringLiteral("%1:%2:%3").arg(p.id).arg(p.unitsSold).arg(p.revenue);
        return rows.join(QLatin1Char(','));
    };
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept totals" : "from the lines");
        EXPECT_EQ(ranked(kept), QStringLiteral("b:2:8,a:1:10"));
    }
    EXPECT_EQ(load().topSellingProducts.size(), 2);

    db.exec("UPDATE sales SET status = 'refunded' WHERE id = 'done'");
    db.exec("UPDATE sales SET status = 'completed' WHERE id = 'void'");
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept totals, after the changes" : "from the lines, after the changes");
        EXPECT_EQ(ranked(kept), QStringLiteral("c:9:27"));
    }
}

TEST_F(DashboardData, OneUnreadableTableLeavesTheRestStanding) {
    addProduct("p1", "Tea", 1, "5");
    addSale("t", at(0), {{"p1", 1, 30}});
    db.exec("ALTER TABLE categories RENAME TO categories_gone");
    const DashboardModel model = load();
    EXPECT_EQ(model.summary.totalCategories, -1);
    EXPECT_EQ(model.summary.totalProducts, 1);
    EXPECT_DOUBLE_EQ(model.summary.todayRevenue, 30);
    EXPECT_EQ(model.lowStockProducts.size(), 1);
    EXPECT_EQ(model.recentSales.size(), 1);

    db.exec("ALTER TABLE sales RENAME TO sales_gone");
    const DashboardModel noSales = load();
    EXPECT_EQ(noSales.weeklyRevenue, QList<double>(7, -1.0));
    EXPECT_EQ(noSales.summary.todayOrders, -1);
    EXPECT_EQ(noSales.summary.revenueChangePercent, 0);  // -1 against -1, flowing on as numbers
    EXPECT_TRUE(noSales.recentSales.isEmpty());
    EXPECT_EQ(noSales.lowStockProducts.size(), 1);
}

TEST_F(DashboardData, AnUnreadableRowEmptiesItsListOnly) {
    addProduct("p1", "Tea", 1, "5");
    addSupplier("s1", "Nile");
    addReceipt("e1", "s1", "not a time", 1, "p1");
    const DashboardModel model = load();
    EXPECT_TRUE(model.recentStockEntries.isEmpty());
    EXPECT_EQ(model.lowStockProducts.size(), 1);
}

// The kept catalogue figures answer what a scan of the products answers, through inserts,
// stock, minimum and cost changes, other edits and deletions.
TEST_F(DashboardData, KeptCatalogueFiguresFollowEveryProductChange) {
    auto figures = [this](bool kept) {
        return TestEnv::wait(db.service().run([kept](SQLite::Database& c) {
            return DashboardQueries::catalogueFigures(c, DashboardQueries::FigureStatements(kept));
        }));
    };
    auto expectSame = [&](const char* step) {
        SCOPED_TRACE(step);
        const DashboardQueries::CatalogueFigures kept = figures(true);
        const DashboardQueries::CatalogueFigures scanned = figures(false);
        EXPECT_EQ(kept.totalProducts, scanned.totalProducts);
        EXPECT_EQ(kept.lowStockProducts, scanned.lowStockProducts);
        // One running sum against one pass: equal but for the last bits, so equal to the cent.
        EXPECT_NEAR(kept.inventoryValue, scanned.inventoryValue,
                    1e-9 * std::max(1.0, std::abs(scanned.inventoryValue)));
    };
    expectSame("empty");
    EXPECT_EQ(figures(true).inventoryValue, 0);

    QRandomGenerator random(39);
    const char* minimums[] = {"NULL", "0", "2", "5", "7.5"};
    for (int i = 0; i < 60; ++i)
        addProduct("p" + std::to_string(i), "Product " + std::to_string(i), random.bounded(10) * 0.75,
                   minimums[random.bounded(5)], random.bounded(1000) / 100.0);
    expectSame("inserted");
    for (int round = 0; round < 80; ++round) {
        const std::string id = "'p" + std::to_string(random.bounded(60)) + "'";
        switch (round % 5) {
        case 0: db.exec("UPDATE products SET current_stock = current_stock - 1.25 WHERE id = " + id); break;
        case 1:
            db.exec("UPDATE products SET min_stock = " + std::string(minimums[random.bounded(5)]) +
                    " WHERE id = " + id);
            break;
        case 2:
            db.exec("UPDATE products SET cost_price = " + std::to_string(random.bounded(500) / 7.0) +
                    " WHERE id = " + id);
            break;
        case 3:
            db.exec("UPDATE products SET name = 'Renamed', current_stock = min_stock WHERE id = " + id +
                    " AND min_stock IS NOT NULL");
            break;
        default: db.exec("UPDATE products SET name = name || '!' WHERE id = " + id);
        }
    }
    expectSame("updated");
    db.exec("DELETE FROM products WHERE rowid % 3 = 0");
    expectSame("deleted");
    addProduct("late", "Late", 1, "4", 2.5);
    expectSame("inserted after deletions");
    EXPECT_EQ(TestEnv::wait(db.service().run([](SQLite::Database& c) { return ConsistencyCheck::findings(c); })),
              QStringList());
    const DashboardSummary summary = load().summary;
    EXPECT_EQ(summary.totalProducts, figures(false).totalProducts);
    EXPECT_EQ(summary.totalLowStockProducts, figures(false).lowStockProducts);
    db.exec("DELETE FROM products");
    expectSame("all deleted");
}

// The low-stock list reads its partial index and still answers what a scan of the products
// answers, in the products' row order, through inserts, changes of stock and minimum, and
// deletions; a row it cannot read empties the list, as before.
TEST_F(DashboardData, TheLowStockListFromItsIndexMatchesAScanOfTheProducts) {
    auto listed = [this] {
        return TestEnv::wait(
            db.service().run([](SQLite::Database& c) { return DashboardQueries::lowStockProducts(c); }));
    };
    auto scanned = [this] {
        return TestEnv::wait(db.service().run([](SQLite::Database& c) {
            SQLite::Statement query(c, "SELECT id, name, current_stock, min_stock FROM products NOT INDEXED "
                                       "WHERE min_stock >= current_stock ORDER BY rowid");
            QList<LowStockProductRef> products;
            while (query.executeStep()) products.append(LowStockProductRef::fromMap(SqlRow::toMap(query)));
            return products;
        }));
    };
    auto expectSame = [&](const char* step) {
        SCOPED_TRACE(step);
        const LowStockList got = listed();
        const QList<LowStockProductRef> want = scanned();
        ASSERT_EQ(got.size(), want.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, want[i].id) << i;
            EXPECT_EQ(got[i].name, want[i].name) << i;
            EXPECT_EQ(got[i].currentStock, want[i].currentStock) << i;
            EXPECT_EQ(got[i].minStock, want[i].minStock) << i;
        }
    };
    // Ids that sort against the order the rows were added, so the index's order is not theirs.
    QRandomGenerator random(3939);
    const char* minimums[] = {"NULL", "0", "2", "5", "7.5"};
    for (int i = 0; i < 80; ++i)
        addProduct("p" + std::to_string(1000 - i * 7 % 500), "Product " + std::to_string(i), random.bounded(10) * 0.75,
                   minimums[random.bounded(5)]);
    expectSame("inserted");
    EXPECT_GT(listed().size(), 10);
    for (int round = 0; round < 60; ++round) {
        const std::string row = std::to_string(1 + random.bounded(80));
        switch (round % 3) {
        case 0: db.exec("UPDATE products SET current_stock = current_stock + 3 WHERE rowid = " + row); break;
        case 1:
            db.exec("UPDATE products SET min_stock = " + std::string(minimums[random.bounded(5)]) +
                    " WHERE rowid = " + row);
            break;
        default:
            db.exec("UPDATE products SET current_stock = min_stock, name = name || '!' WHERE rowid = " + row +
                    " AND min_stock IS NOT NULL");
        }
    }
    expectSame("updated");
    db.exec("DELETE FROM products WHERE rowid % 4 = 0");
    addProduct("a-late", "Late", 1, "4");
    expectSame("deleted, then one added");

    const QString plan = TestEnv::wait(db.service().run([](SQLite::Database& c) {
        SQLite::Statement query(c, "EXPLAIN QUERY PLAN SELECT rowid, id, name, current_stock, min_stock FROM products "
                                   "WHERE min_stock >= current_stock");
        QString details;
        while (query.executeStep()) details += QString::fromStdString(query.getColumn(3).getString());
        return details;
    }));
    EXPECT_TRUE(plan.contains("idx_products_low_stock")) << plan.toStdString();

    db.exec("UPDATE products SET current_stock = 'none' WHERE id = 'a-late'");
    db.exec("UPDATE products SET min_stock = 'z' WHERE id = 'a-late'");
    EXPECT_TRUE(load().lowStockProducts.isEmpty());
}

// The week counts each completed sale on the day it was made, whatever day a later change
// (a refund) gives its updated_at, and reads the created_at index to do so.
TEST_F(DashboardData, TheWeekCountsCompletedSalesOnTheDayTheyWereMade) {
    addProduct("p1", "Tea", 10);
    QRandomGenerator random(7);
    QMap<QString, std::pair<double, double>> expected;  // day: orders, revenue
    const char* times[] = {"00:00:00", "23:59:59", "12:30:00", "00:00:01"};
    const char* statuses[] = {"'completed'", "'refunded'", "'cancelled'"};
    for (int i = 0; i < 80; ++i) {
        const int made = int(random.bounded(12)) - 2;  // from two days ahead to nine back
        const std::string created = at(made, times[random.bounded(4)]);
        const double price = random.bounded(10000) / 100.0;
        const double discount = random.bounded(2) ? 0 : std::floor(price * 10) / 100.0;
        const std::string id = "s" + std::to_string(i);
        const char* status = statuses[random.bounded(3)];
        addSale(id, created, {{"p1", 1, price}}, discount, status);
        // Some sales change later: the next day's first second, the same day's last, or a "T" time.
        std::string updated = created;
        switch (i % 4) {
        case 1: updated = at(made - 1, "00:00:00"); break;
        case 2: updated = at(made, "23:59:59"); break;
        case 3: updated = at(made, "08:00:00").replace(10, 1, "T"); break;
        default: break;
        }
        if (updated != created) db.exec("UPDATE sales SET updated_at = '" + updated + "' WHERE id = '" + id + "'");
        if (std::string(status) != "'completed'") continue;
        auto& day = expected[QString::fromStdString(created.substr(0, 10))];
        day.first += 1;
        day.second += price - discount;
    }
    const DashboardModel model = load();
    for (int i = 0; i < 7; ++i) {
        const QString day = today().addDays(i - 6).toString(QStringLiteral("yyyy-MM-dd"));
        SCOPED_TRACE(day.toStdString());
        const auto want = expected.value(day, {0.0, 0.0});
        EXPECT_EQ(model.weeklyOrders[i], want.first);
        EXPECT_NEAR(model.weeklyRevenue[i], want.second, 1e-6);
    }
    const std::string plan = TestEnv::wait(db.service().run([](SQLite::Database& c) {
        SQLite::Statement query(c, std::string("EXPLAIN QUERY PLAN ") + DashboardQueries::statements()[0].sql);
        std::string details;
        while (query.executeStep()) details += query.getColumn(3).getString() + "\n";
        return details;
    }));
    EXPECT_NE(plan.find("USING INDEX idx_sales_created_at"), std::string::npos) << plan;
}

TEST(DashboardInsights, FollowTheFiguresInTheirOrder) {
    DashboardSummary growth;
    growth.todayRevenue = 150;
    growth.yesterdayRevenue = 100;
    const LowStockList low{{"p1", "Tea", 1, 5}, {"p2", "Rice", 0, 2}};
    TopSellingProductRef best;
    best.name = "Tea";
    best.unitsSold = 12;

    struct Case {
        DashboardSummary summary;
        LowStockList low;
        QList<TopSellingProductRef> top;
        QStringList ids;
    };
    DashboardSummary onlyToday;
    onlyToday.todayRevenue = 80;
    for (const Case& c : {Case{growth, low, {best}, {"revenue_growth", "low_stock", "top_seller"}},
                          Case{onlyToday, {}, {best}, {"top_seller"}}, Case{DashboardSummary{}, low, {}, {"low_stock"}},
                          Case{DashboardSummary{}, {}, {}, {}}}) {
        const QList<BusinessInsight> insights = DashboardRepository::buildBusinessInsights(c.summary, c.low, c.top);
        QStringList ids;
        for (const BusinessInsight& insight : insights) ids << insight.id;
        EXPECT_EQ(ids, c.ids);
    }
    const QList<BusinessInsight> all = DashboardRepository::buildBusinessInsights(growth, low, {best});
    EXPECT_EQ(all[0].title, "Revenue up 50.0%");
    EXPECT_EQ(all[1].title, "2 products low on stock");
    EXPECT_EQ(all[1].severity, InsightSeverity::warning);
    EXPECT_EQ(all[2].title, "Top seller: Tea");
    EXPECT_EQ(all[2].description, "12 units sold so far.");
}

TEST(DashboardInsights, TheTopSellersUnitsTakeThePluralOfTheirCount) {
    struct Case {
        const char* locale;
        long long units;
        QString description;
    };
    const Case cases[] = {
        {"en", 1, "1 unit sold so far."},
        {"en", 3, "3 units sold so far."},
        {"ar", 1, QString::fromUtf8("بيعت وحدة واحدة حتى الآن.")},
        {"ar", 2, QString::fromUtf8("بيعت وحدتان حتى الآن.")},
        {"ar", 5, QString::fromUtf8("بيعت 5 وحدات حتى الآن.")},
        {"ar", 11, QString::fromUtf8("بيعت 11 وحدةً حتى الآن.")},
        {"ar", 100, QString::fromUtf8("بيعت 100 وحدة حتى الآن.")},
    };
    for (const Case& c : cases) {
        Localization::instance().setLocale(QString::fromLatin1(c.locale));
        TopSellingProductRef best;
        best.name = "Tea";
        best.unitsSold = c.units;
        const QList<BusinessInsight> insights = DashboardRepository::buildBusinessInsights({}, {}, {best});
        ASSERT_EQ(insights.size(), 1);
        EXPECT_EQ(insights[0].description, c.description) << c.locale << " " << c.units;
    }
    Localization::instance().setLocale(QStringLiteral("en"));
}

}  // namespace

namespace {

// On a shop whose prices include VAT, today's revenue is what the sales came to less the VAT
// each line held: the VAT is never the shop's.
TEST_F(DashboardData, RevenueLeavesTheVatOutOfPricesThatIncludeIt) {
    addProduct("p1", "Water", 100, "0", 0.60);
    addProduct("p2", "Cheese", 100, "0", 2.00);
    auto pos = std::make_shared<PosDatasource>(db.shared());
    const struct {
        const char* product;
        double quantity;
        double price;
    } lines[] = {{"p1", 3, 1.00}, {"p2", 1.25, 4.40}, {"p1", 7, 1.00}};
    CartModel cart;
    cart.id = newCartId();
    cart.createdAt = QDateTime::currentDateTime();
    std::vector<Vat::LineInput> priced;
    double expected = 0;
    for (const auto& line : lines) {
        auto product = std::make_shared<PosProduct>();
        product->productId = QString::fromLatin1(line.product);
        product->name = product->productId;
        product->sellingPrice = line.price;
        cart.items.push_back(CartItemModel{newCartId(), product, QString(), line.quantity});
        priced.push_back({line.price, line.quantity});
        // The line's amount and its VAT, each to the cent.
        const double gross = std::round(line.quantity * line.price * 100) / 100;
        expected += gross - std::round(gross * 15 / 115 * 100) / 100;
    }
    cart.totals = SaleCalculator::calculate(priced, true, 15, true, 2);
    ASSERT_TRUE(TestEnv::wait(pos->completeSale(cart, PaymentMethod::card)).isSuccess());
    db.exec("UPDATE sales SET created_at = '" + at(0) + "'");

    const DashboardModel model = load();
    EXPECT_NEAR(model.summary.todayRevenue, expected, 1e-9);
    EXPECT_NEAR(model.weeklyRevenue.last(), expected, 1e-9);
    EXPECT_LT(model.summary.todayRevenue, cart.totals.totalAmount);
}

}  // namespace
