// Every page that shows revenue, orders, average order or profit agrees with the figures
// computed here from the generated rows: completed sales only (of a sale given back in
// part, what stays sold), revenue net of discount before tax, and the same calendar days for "today", "yesterday", "this week", "last 7
// days" and "this month".
#include "core/utils/sales_figures.h"
#include "features/dashboard/data/datasources/dashboard_datasource.h"
#include "features/dashboard/data/repositories/dashboard_repository.h"
#include "features/dashboard/presentation/cubit/dashboard_cubit.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/pos/presentation/cubit/sales_insight_cubit.h"
#include "features/reports/data/datasources/profit_report_local_datasource.h"
#include "features/reports/data/datasources/sales_report_local_datasource.h"
#include "features/reports/presentation/cubit/profit_report_cubit.h"
#include "features/reports/presentation/cubit/sales_report_cubit.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "features/sale_history/data/datasources/sale_refund.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using SalesFigures::Period;

// A Wednesday afternoon: this week (from Monday) and the last 7 days differ.
const QDateTime kNow(QDate(2026, 3, 11), QTime(15, 0));

struct Line {
    std::string product;
    double quantity = 0;
    std::optional<double> costAtSale;
};

struct Sale {
    std::string id;
    QDateTime at;
    double subtotal = 0;
    double discount = 0;
    double tax = 0;
    std::string status;
    std::vector<Line> lines;
};

struct Figures {
    double revenue = 0;
    long long orders = 0;
    double profit = 0;
    int refunded = 0;
    int cancelled = 0;
    double average() const { return orders == 0 ? 0 : revenue / double(orders); }
};

std::string sqlText(const std::string& text) { return "'" + text + "'"; }
std::string stamp(const QDateTime& at) { return at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString(); }

class FiguresAgree : public ::testing::Test {
protected:
    void SetUp() override {
        db.exec("INSERT INTO categories (id, name) VALUES (1, 'Drinks');"
                "INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc')");
        for (int p = 0; p < 6; ++p) {
            const std::string id = "p" + std::to_string(p);
            costs_[id] = 1.25 + p;
            db.exec("INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price, min_stock, "
                    "current_stock) VALUES (" +
                    sqlText(id) + ", 'Product " + std::to_string(p) + "', 1, 1, " + std::to_string(costs_[id]) + ", " +
                    std::to_string(costs_[id] * 2) + ", 0, 1000)");
        }
        generate();
    }

    // Six weeks of sales, some refunded (on a later day, as a refund happens) or cancelled,
    // with discounts, tax and lines with and without a cost at sale; and a sale on each
    // side of today's midnight.
    void generate() {
        std::mt19937 random(42);
        std::uniform_int_distribution<int> perDay(0, 5), minute(8 * 60, 20 * 60), pick(0, 99), product(0, 5),
            quantity(1, 4);
        int n = 0;
        for (int daysBack = 45; daysBack >= 0; --daysBack) {
            const QDate day = kNow.date().addDays(-daysBack);
            const int count = perDay(random);
            for (int i = 0; i < count; ++i) {
                QDateTime at(day, QTime(0, 0).addSecs(minute(random) * 60 + i));
                if (at > kNow) at = kNow.addSecs(-60 * (i + 1));
                const int roll = pick(random);
                addSale(++n, at,
                        roll < 12   ? "refunded"
                        : roll < 20 ? "cancelled"
                                    : "completed",
                        random, product, quantity);
            }
        }
        addSale(++n, QDateTime(kNow.date(), QTime(0, 0)), "completed", random, product, quantity);
        addSale(++n, QDateTime(kNow.date().addDays(-1), QTime(23, 59, 59)), "completed", random, product, quantity);
        addSale(++n, QDateTime(kNow.date().addDays(-7), QTime(23, 59, 59)), "completed", random, product, quantity);
        addSale(++n, QDateTime(kNow.date(), QTime(9, 0)), "refunded", random, product, quantity);
        addSale(++n, QDateTime(kNow.date().addDays(-2), QTime(11, 0)), "cancelled", random, product, quantity);
    }

    template <typename Random, typename Dist>
    void addSale(int n, const QDateTime& at, const std::string& status, Random& random, Dist& product, Dist& quantity) {
        Sale sale;
        sale.id = "sale-" + std::to_string(n);
        sale.at = at;
        sale.status = status;
        const int lines = 1 + n % 3;
        for (int l = 0; l < lines; ++l) {
            Line line{"p" + std::to_string(product(random)), double(quantity(random)), std::nullopt};
            if ((n + l) % 4 != 0) line.costAtSale = costs_[line.product] + 0.5;
            sale.subtotal += line.quantity * costs_[line.product] * 2;
            sale.lines.push_back(line);
        }
        sale.discount = n % 5 == 0 ? 1.5 : 0;
        sale.tax = (sale.subtotal - sale.discount) * 0.1;
        // Stored completed, then refunded or cancelled today: updated_at moves, the day stays.
        db.exec("INSERT INTO sales (id, total_items, total_quantity, subtotal, discount_amount, tax_amount, "
                "total_amount, created_at, updated_at, payment_method, cashier_name, status) VALUES (" +
                sqlText(sale.id) + ", " + std::to_string(lines) + ", 1, " + std::to_string(sale.subtotal) + ", " +
                std::to_string(sale.discount) + ", " + std::to_string(sale.tax) + ", " +
                std::to_string(sale.subtotal - sale.discount + sale.tax) + ", " + sqlText(stamp(at)) + ", " +
                sqlText(stamp(at)) + ", 'cash', 'Admin', 'completed')");
        int l = 0;
        for (const Line& line : sale.lines)
            db.exec("INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total, "
                    "cost_price_at_sale) VALUES (" +
                    sqlText(sale.id + "-" + std::to_string(++l)) + ", " + sqlText(sale.id) + ", " +
                    sqlText(line.product) + ", " + std::to_string(line.quantity) + ", " +
                    std::to_string(costs_[line.product] * 2) + ", " +
                    std::to_string(line.quantity * costs_[line.product] * 2) + ", " +
                    (line.costAtSale ? std::to_string(*line.costAtSale) : std::string("NULL")) + ")");
        if (status != "completed")
            db.exec("UPDATE sales SET status = " + sqlText(status) +
                    ", updated_at = " + sqlText(stamp(kNow.addSecs(-30))) + " WHERE id = " + sqlText(sale.id));
        // What the database stores, so that the sums below add the same numbers.
        sale.subtotal = std::stod(db.scalar("SELECT subtotal FROM sales WHERE id = " + sqlText(sale.id)));
        sale.discount = std::stod(db.scalar("SELECT discount_amount FROM sales WHERE id = " + sqlText(sale.id)));
        // Every third completed sale of more than one unit gives one unit of its first line
        // back: what stays sold is its lines less that unit, its amounts less that unit's
        // share of its value.
        double units = 0;
        for (const Line& line : sale.lines) units += line.quantity;
        if (status == "completed" && n % 3 == 0 && units > 1) {
            double value = 0;
            for (const Line& line : sale.lines) value += line.quantity * costs_[line.product] * 2;
            const double kept = (value - costs_[sale.lines[0].product] * 2) / value;
            TestEnv::wait(db.service().run([id = sale.id](SQLite::Database& c) {
                SaleRefund::refundLines(c, id, {{id + "-1", 1}}, stamp(kNow));
            }));
            sale.subtotal *= kept;
            sale.discount *= kept;
            if (--sale.lines[0].quantity == 0) sale.lines.erase(sale.lines.begin());
            ++partRefunds_;
        }
        sales_.push_back(sale);
    }

    // From the rows: the sales made on the period's calendar days.
    Figures expected(Period period) const {
        const QDate first = SalesFigures::firstDay(period, kNow.date());
        const QDate last = SalesFigures::lastDay(period, kNow.date());
        Figures f;
        for (const Sale& sale : sales_) {
            if (sale.at.date() < first || sale.at.date() > last) continue;
            if (sale.status == "refunded") ++f.refunded;
            if (sale.status == "cancelled") ++f.cancelled;
            if (sale.status != "completed") continue;
            double cost = 0;
            for (const Line& line : sale.lines)
                cost += line.quantity * line.costAtSale.value_or(costs_.at(line.product));
            f.revenue += sale.subtotal - sale.discount;
            f.profit += sale.subtotal - sale.discount - cost;
            ++f.orders;
        }
        return f;
    }

    TestDatabase db;
    std::map<std::string, double> costs_;
    std::vector<Sale> sales_;
    int partRefunds_ = 0;
};

constexpr double kCents = 0.005;

TEST_F(FiguresAgree, EveryPageShowsTheFiguresOfTheCompletedSales) {
    const Figures today = expected(Period::today);
    ASSERT_GT(today.orders, 1);
    ASSERT_GT(expected(Period::last7Days).refunded, 0);
    ASSERT_GT(expected(Period::thisMonth).cancelled, 0);
    ASSERT_GT(partRefunds_, 3);

    // Dashboard: today, yesterday and the seven days of its charts.
    auto dashboard = std::make_unique<dashboard::DashboardCubit>(std::make_shared<dashboard::DashboardRepository>(
        std::make_shared<dashboard::DashboardDatasource>(db.shared(), [] { return kNow.date(); })));
    TestEnv::wait(dashboard->loadDashboard());
    ASSERT_TRUE(dashboard->state().summary.has_value());
    const auto& summary = *dashboard->state().summary;
    EXPECT_NEAR(summary.todayRevenue, today.revenue, kCents);
    EXPECT_EQ(summary.todayOrders, today.orders);
    EXPECT_NEAR(summary.averageOrderValue, today.average(), kCents);
    EXPECT_NEAR(summary.yesterdayRevenue, expected(Period::yesterday).revenue, kCents);
    double weekRevenue = 0;
    double weekOrders = 0;
    for (double value : dashboard->state().weeklyRevenue) weekRevenue += value;
    for (double value : dashboard->state().weeklyOrders) weekOrders += value;
    EXPECT_NEAR(weekRevenue, expected(Period::last7Days).revenue, kCents);
    EXPECT_EQ(static_cast<long long>(weekOrders), expected(Period::last7Days).orders);

    // Point of sale: today's panel.
    SalesInsightCubit insight(std::make_shared<PosDatasource>(db.shared()), nullptr, [] { return kNow.date(); });
    TestEnv::wait(insight.load());
    ASSERT_TRUE(insight.state().loaded);
    EXPECT_NEAR(insight.state().insight.salesAmount, today.revenue, kCents);

    // Sales history: its date filters' figures, with refunded and cancelled counted apart.
    sale_history::SalesHistoryCubit history(std::make_shared<SaleHistoryDatasource>(db.shared()), [] { return kNow; });
    TestEnv::wait(history.loadSales());
    const std::pair<sale_history::DateRangeFilter, Period> historyPeriods[] = {
        {sale_history::DateRangeFilter::today, Period::today},
        {sale_history::DateRangeFilter::yesterday, Period::yesterday},
        {sale_history::DateRangeFilter::last7Days, Period::last7Days},
        {sale_history::DateRangeFilter::thisMonth, Period::thisMonth},
    };
    for (const auto& [filter, period] : historyPeriods) {
        TestEnv::wait(history.setDateRangeFilter(filter));
        const auto* loaded = std::get_if<sale_history::SalesHistoryLoaded>(&history.state());
        ASSERT_NE(loaded, nullptr);
        const Figures want = expected(period);
        SCOPED_TRACE(int(period));
        EXPECT_NEAR(loaded->summary.totalRevenue, want.revenue, kCents);
        EXPECT_EQ(loaded->summary.totalOrders, want.orders);
        EXPECT_NEAR(loaded->summary.avgOrderValue, want.average(), kCents);
        EXPECT_EQ(loaded->summary.refundedOrders, want.refunded);
        EXPECT_EQ(loaded->summary.cancelledOrders, want.cancelled);
        // The list still holds every sale of the period.
        EXPECT_EQ(loaded->totalSales, want.orders + want.refunded + want.cancelled);
    }

    // Reports: the sales report's and the profit report's figures over the same periods.
    const reports::ReportClock clock = [] { return kNow; };
    reports::SalesReportCubit salesReport(std::make_shared<reports::SalesReportLocalDatasource>(db.shared()), clock);
    reports::ProfitReportCubit profitReport(std::make_shared<reports::ProfitReportLocalDatasource>(db.shared()), clock);
    const std::pair<reports::ReportDateRangePreset, Period> reportPeriods[] = {
        {reports::ReportDateRangePreset::today, Period::today},
        {reports::ReportDateRangePreset::yesterday, Period::yesterday},
        {reports::ReportDateRangePreset::thisWeek, Period::thisWeek},
        {reports::ReportDateRangePreset::last7Days, Period::last7Days},
        {reports::ReportDateRangePreset::thisMonth, Period::thisMonth},
    };
    for (const auto& [preset, period] : reportPeriods) {
        const Figures want = expected(period);
        SCOPED_TRACE(int(period));
        const auto range = reports::ReportDateRange::forPreset(preset, kNow);
        TestEnv::wait(salesReport.updateDateRange(range));
        ASSERT_TRUE(salesReport.state().data.has_value());
        const auto& sales = salesReport.state().data->summary;
        EXPECT_NEAR(sales.revenue, want.revenue, kCents);
        EXPECT_EQ(sales.orders, want.orders);
        EXPECT_NEAR(sales.averageOrderValue, want.average(), kCents);
        EXPECT_NEAR(sales.grossProfit, want.profit, kCents);
        double trendRevenue = 0;
        for (const auto& point : salesReport.state().data->trend) trendRevenue += point.revenue;
        EXPECT_NEAR(trendRevenue, want.revenue, kCents);

        TestEnv::wait(profitReport.updateDateRange(range));
        ASSERT_TRUE(profitReport.state().data.has_value());
        const auto& profit = profitReport.state().data->summary;
        EXPECT_NEAR(profit.revenue, want.revenue, kCents);
        EXPECT_NEAR(profit.profit, want.profit, kCents);
        EXPECT_EQ(profitReport.state().data->total, want.orders);
    }

    // Without a status filter the log lists every sale of the period; the figures still
    // count the completed ones only.
    reports::SalesReportLocalDatasource source(db.shared());
    const auto month = reports::ReportDateRange::forPreset(reports::ReportDateRangePreset::thisMonth, kNow);
    const auto all = reports::ReportFilterState::initial(kNow).copyWith(month).withExtra(
        reports::ReportExtraKeys::saleStatus, std::nullopt);
    const reports::SalesReportData everything = TestEnv::wait(source.fetch(all, 1, false, std::nullopt));
    const Figures want = expected(Period::thisMonth);
    EXPECT_NEAR(everything.summary.revenue, want.revenue, kCents);
    EXPECT_EQ(everything.summary.orders, want.orders);
    EXPECT_EQ(everything.total, want.orders + want.refunded + want.cancelled);
    dashboard->close();
}

}  // namespace
