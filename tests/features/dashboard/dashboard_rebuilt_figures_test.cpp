#include "dashboard_page_fixture.h"

#include "core/database/consistency_check.h"
#include "core/database/kept_totals_watch.h"
#include "core/database/search_fold_function.h"
#include "core/widgets/app_label.h"
#include "features/dashboard/presentation/cubit/dashboard_cubit.h"
#include "features/dashboard/presentation/sections/summary_cards.h"
#include "features/dashboard/presentation/tables/dashboard_tables.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>

using namespace dashboard;

namespace {

// A pass over the whole history of this shop, under the sanitizers and beside busy builds,
// can take longer than a hung test would.
constexpr int kWholePassMs = 240000;

struct Product {
    const char* id;
    double cost;
    double stock;
};
constexpr std::array<Product, 3> kProducts{{{"tea", 2, 40}, {"rice", 3, 25}, {"salt", 1.5, 10}}};
constexpr int kDays = 365;
constexpr int kOldDay = 200;  // days back

// Day d's one sale: a product in turn, 1 to 4 units at 10 each, its cost known.
const Product& productOf(int day) { return kProducts[static_cast<std::size_t>(day) % kProducts.size()]; }
int unitsOf(int day) { return 1 + day % 4; }

class DashboardRebuiltFigures : public ::testing::Test, public DashboardPageFixture {
protected:
    // A year of sales, one a day up to today.
    void seedYear() {
        for (const Product& p : kProducts) addProduct(p.id, p.id, p.stock, "0", p.cost);
        std::string sql = "BEGIN;";
        for (int day = 0; day < kDays; ++day) {
            const std::string n = std::to_string(day);
            const std::string units = std::to_string(unitsOf(day));
            const std::string total = std::to_string(unitsOf(day) * 10);
            sql += "INSERT INTO sales (id, subtotal, total_amount, created_at, updated_at, payment_method, status) "
                   "VALUES ('s" +
                   n + "', " + total + ", " + total + ", '" + at(day) + "', '" + at(day) +
                   "', 'cash', 'completed');"
                   "INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, "
                   "cost_price_at_sale) VALUES ('l" +
                   n + "', 's" + n + "', '" + productOf(day).id + "', " + units + ", 10, " + total + ", 1);";
        }
        db.exec(sql + "COMMIT;");
    }

    // Edits the kept totals with another program while the file is closed, then opens it
    // again: the open compares the set's definitions, not its figures.
    void editBehindTheProgramsBack(const std::string& quietest) {
        TestEnv::wait(db.service().close());
        {
            SQLite::Database raw(db.path().toStdString(), SQLite::OPEN_READWRITE);
            raw.exec("UPDATE product_sales_totals SET units_sold = 999999 WHERE product_id = '" + quietest + "'");
            raw.exec("UPDATE sales_day_totals SET revenue = revenue + 150000 WHERE day IN ('" +
                     today().addDays(-kOldDay).toString(Qt::ISODate).toStdString() + "', '" +
                     today().toString(Qt::ISODate).toStdString() + "')");
            raw.exec("UPDATE catalogue_totals SET inventory_value = inventory_value + 1000000");
        }
        TestEnv::wait(db.service().reopen());
    }

    // What `ambrel --check-data` finds: the same check on a read-only connection of its own.
    QStringList checkData() {
        SQLite::Database raw(db.path().toStdString(), SQLite::OPEN_READONLY);
        SearchFoldFunction::install(raw);
        return ConsistencyCheck::findings(raw);
    }

    QStringList shownTexts(QWidget* widget) const {
        QStringList texts;
        if (widget)
            for (const AppLabel* label : widget->findChildren<AppLabel*>()) texts << label->text();
        return texts;
    }
    QStringList inventoryTexts() const { return shownTexts(screen->content()->findChild<InventoryValueCard*>()); }
    QStringList topSellerTexts() const { return shownTexts(screen->content()->findChild<TopSellingSection*>()); }

    std::string revenueOfDay(int daysBack) {
        return db.scalar("SELECT TOTAL(revenue) FROM sales_day_totals WHERE day = '" +
                         today().addDays(-daysBack).toString(Qt::ISODate).toStdString() + "'");
    }

    // A year of sales with the kept totals of an old day, today, a product and the catalogue
    // edited; the dashboard open on them; then the pass `drive` runs. Without "Refresh", the
    // page comes to show the figures the rows give, and the check finds nothing.
    void expectRepairedOnScreen(const std::function<KeptTotalsWatch::Outcome(KeptTotalsWatch&)>& drive) {
        seedYear();
        // Worked out here from the seeded rows alone.
        std::map<std::string, int> units;
        for (int day = 0; day < kDays; ++day) units[productOf(day).id] += unitsOf(day);
        double inventory = 0;
        for (const Product& p : kProducts) inventory += p.cost * p.stock;
        std::string top;
        std::string quietest;
        for (const auto& [id, sold] : units) {
            if (top.empty() || sold > units[top]) top = id;
            if (quietest.empty() || sold < units[quietest]) quietest = id;
        }
        ASSERT_NE(top, quietest);
        ASSERT_EQ(inventory, 170.0);

        editBehindTheProgramsBack(quietest);
        EXPECT_FALSE(checkData().isEmpty());
        openPage();
        unlock();
        ASSERT_TRUE(topSellerTexts().contains(QStringLiteral("999999")));
        ASSERT_FALSE(inventoryTexts().contains(QStringLiteral("E£ 170.00")));
        const int loads = repository->calls;

        KeptTotalsWatch::Options options;
        options.now = [] { return QDateTime(today(), QTime(12, 0)); };
        KeptTotalsWatch watch(db.shared(), options);
        const KeptTotalsWatch::Outcome outcome = drive(watch);
        EXPECT_EQ(outcome.failed, QStringList());

        TestEnv::waitUntil([&] {
            const DashboardState& state = screen->cubit()->state();
            return !state.isLoading && state.summary && state.summary->inventoryValue == inventory;
        });
        TestEnv::flushEvents();
        EXPECT_GT(repository->calls, loads);
        const DashboardState& state = screen->cubit()->state();
        ASSERT_FALSE(state.topSellingProducts.isEmpty());
        EXPECT_EQ(state.topSellingProducts.front().id.toStdString(), top);
        EXPECT_EQ(state.topSellingProducts.front().unitsSold, units[top]);
        EXPECT_TRUE(inventoryTexts().contains(QStringLiteral("E£ 170.00"))) << inventoryTexts().join('|').toStdString();
        const QStringList topTexts = topSellerTexts();
        EXPECT_FALSE(topTexts.contains(QStringLiteral("999999")));
        EXPECT_TRUE(topTexts.contains(QString::number(units[top]))) << topTexts.join('|').toStdString();
        EXPECT_TRUE(topTexts.contains(QString::number(units[quietest]))) << topTexts.join('|').toStdString();

        EXPECT_EQ(revenueOfDay(kOldDay), std::to_string(unitsOf(kOldDay) * 10) + ".0");
        EXPECT_EQ(revenueOfDay(0), std::to_string(unitsOf(0) * 10) + ".0");
        EXPECT_EQ(checkData(), QStringList());
    }
};

TEST_F(DashboardRebuiltFigures, AnIdleMomentRepairsOldAndNewFiguresAndThePageShowsThemWithoutRefresh) {
    expectRepairedOnScreen([](KeptTotalsWatch& watch) { return TestEnv::wait(watch.whenIdle(), kWholePassMs); });
}

TEST_F(DashboardRebuiltFigures, TheStartPassRepairsOldAndNewFiguresAndThePageShowsThemWithoutRefresh) {
    expectRepairedOnScreen([](KeptTotalsWatch& watch) { return TestEnv::wait(watch.afterStart(), kWholePassMs); });
}

}  // namespace
