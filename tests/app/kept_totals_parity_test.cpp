// Every report, the sales history and the dashboard answer the same from the kept totals as
// from the rows, over one table of periods, searches and filters on a demo shop with two
// years of history.
#include "demo_data.h"

#include "features/dashboard/data/datasources/dashboard_datasource.h"
#include "features/reports/data/datasources/inventory_valuation_local_datasource.h"
#include "features/reports/data/datasources/low_stock_local_datasource.h"
#include "features/reports/data/datasources/out_of_stock_local_datasource.h"
#include "features/reports/data/datasources/profit_report_local_datasource.h"
#include "features/reports/data/datasources/sales_report_local_datasource.h"
#include "features/reports/data/datasources/stock_adjustment_history_local_datasource.h"
#include "features/reports/data/datasources/stock_movement_local_datasource.h"
#include "features/reports/data/datasources/supplier_purchases_local_datasource.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <QDateTime>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace reports;

namespace kept_totals_parity {

const QDateTime kNow(QDate(2025, 6, 1), QTime(12, 0));

// Twelve digits: the kept totals add the same amounts in another order, which moves only the
// last bits of a double.
QString num(double value) { return QString::number(value, 'g', 12); }
QString when(const std::optional<QDateTime>& at) { return at ? at->toString(Qt::ISODate) : QStringLiteral("-"); }
QString text(const std::optional<QString>& value) { return value.value_or(QStringLiteral("-")); }

// One row of the table: a period, a search and the filters each screen takes (a screen
// leaves out those it has not).
struct Case {
    const char* name;
    ReportDateRange range;
    QString search;
    ReportExtraFilters extra;
};

QString movementText(const StockMovementData& movement) {
    QStringList out;
    out << QStringLiteral("movement: in %1, out %2, adjusted %3, %4 lines")
               .arg(num(movement.summary.totalInbound), num(movement.summary.totalOutbound),
                    num(movement.summary.totalAdjustments))
               .arg(movement.total);
    for (const StockMovementTrendPoint& p : movement.trend)
        out << QStringLiteral("  day %1 %2").arg(num(p.inbound), num(p.outbound));
    for (const StockMovementRow& r : movement.rows)
        out << QStringLiteral("  %1 %2 %3 %4")
                   .arg(r.movementDate.toString(Qt::ISODate), r.productSku, num(r.quantity), r.referenceId);
    return out.join(QLatin1Char('\n'));
}

QString reportsText(const std::shared_ptr<DatabaseService>& service, const ReportFilterState& f) {
    QStringList out;
    for (int page : {1, 2}) {
        const SalesReportData sales = TestEnv::wait(SalesReportLocalDatasource(service).fetch(f, page, false, {}));
        out << QStringLiteral("sales: %1 orders, revenue %2, profit %3, average %4, tax %5, %6 sales")
                   .arg(sales.summary.orders)
                   .arg(num(sales.summary.revenue), num(sales.summary.grossProfit),
                        num(sales.summary.averageOrderValue), num(sales.summary.taxCollected))
                   .arg(sales.total);
        for (const SalesTrendPoint& p : sales.trend)
            out << QStringLiteral("  day %1 %2 %3").arg(p.day.toString(Qt::ISODate), num(p.revenue), num(p.profit));
        for (const SalesReportRow& r : sales.rows)
            out << QStringLiteral("  sale %1 %2 %3").arg(r.invoiceId, num(r.grandTotal), r.status);

        const ProfitReportData profit = TestEnv::wait(ProfitReportLocalDatasource(service).fetch(f, page, false, {}));
        out << QStringLiteral("profit: revenue %1, cost %2, profit %3, margin %4, %5 sales")
                   .arg(num(profit.summary.revenue), num(profit.summary.cost), num(profit.summary.profit),
                        num(profit.summary.marginPercent))
                   .arg(profit.total);
        for (const ProfitReportRow& r : profit.rows)
            out << QStringLiteral("  sale %1 %2 %3").arg(r.invoiceId, num(r.revenue), num(r.cost));

        const StockMovementData movement = TestEnv::wait(StockMovementLocalDatasource(service).fetch(f, page));
        out << movementText(movement);

        const InventoryValuationData valuation =
            TestEnv::wait(InventoryValuationLocalDatasource(service).fetch(f, page, false, {}));
        out << QStringLiteral("valuation: %1, %2 skus, %3 low, %4 out, %5 products")
                   .arg(num(valuation.summary.totalValue))
                   .arg(valuation.summary.activeSkus)
                   .arg(valuation.summary.lowStockCount)
                   .arg(valuation.summary.outOfStockCount)
                   .arg(valuation.total);
        for (const CategoryValueSlice& s : valuation.breakdown)
            out << QStringLiteral("  category %1 %2").arg(s.categoryName, num(s.value));
        for (const InventoryValuationRow& r : valuation.rows)
            out << QStringLiteral("  %1 %2 %3").arg(r.productName, num(r.currentStock), num(r.value));

        const OutOfStockData empty =
            TestEnv::wait(OutOfStockLocalDatasource(service, [] { return kNow; }).fetch(f, page));
        out << QStringLiteral("out of stock: %1, %2 products").arg(empty.summary.outOfStockCount).arg(empty.total);
        for (const OutOfStockRow& r : empty.rows)
            out << QStringLiteral("  %1 %2 last sold %3, %4 days")
                       .arg(r.productName, text(r.supplierName), when(r.lastSale))
                       .arg(r.daysOut.value_or(-1));

        const LowStockData low = TestEnv::wait(LowStockLocalDatasource(service).fetch(f, page));
        out << QStringLiteral("low stock: %1, %2 products").arg(low.summary.lowStockCount).arg(low.total);
        for (const LowStockRow& r : low.rows)
            out << QStringLiteral("  %1 %2 %3").arg(r.productName, num(r.currentStock), when(r.lastEntryDate));

        const SupplierPurchasesData bought = TestEnv::wait(SupplierPurchasesLocalDatasource(service).fetch(f, page));
        out << QStringLiteral("purchases: %1, %2 receipts, %3 products, %4 suppliers")
                   .arg(num(bought.summary.purchaseCost))
                   .arg(bought.summary.orders)
                   .arg(bought.summary.products)
                   .arg(bought.total);
        for (const SupplierPurchasesRow& r : bought.rows)
            out << QStringLiteral("  %1 %2 %3").arg(r.supplierName, num(r.totalCost), when(r.lastPurchase));

        const StockAdjustmentHistoryData adjusted =
            TestEnv::wait(ReportsStockAdjustmentHistoryLocalDatasource(service).fetch(f, page));
        out << QStringLiteral("adjustments: %1, impact %2, %3 rows")
                   .arg(adjusted.summary.adjustments)
                   .arg(num(adjusted.summary.valueImpact))
                   .arg(adjusted.total);
        for (const StockAdjustmentHistoryRow& r : adjusted.rows)
            out << QStringLiteral("  %1 %2 %3").arg(r.adjustmentId).arg(r.items).arg(num(r.valueImpact));
    }
    return out.join(QLatin1Char('\n'));
}

QString historyText(const std::shared_ptr<DatabaseService>& service, const ReportFilterState& f) {
    sale_history::SalesPageQuery query;
    query.searchQuery = f.searchQuery;
    query.from = f.dateRange.startIso();
    query.to = f.dateRange.endIso();
    if (const auto method = f.extraValue(ReportExtraKeys::paymentMethod))
        query.paymentMethod = *method == QStringLiteral("card") ? PaymentMethod::card : PaymentMethod::cash;
    QStringList out;
    for (int page : {1, 3}) {
        query.page = page;
        const auto result = TestEnv::wait(SaleHistoryDatasource(service).getSalesPage(query, true));
        if (!result.isSuccess()) return QStringLiteral("failed: ") + result.error().message;
        const sale_history::SalesPageModel& model = result.data();
        const sale_history::SalesSummaryModel& s = model.summary;
        out << QStringLiteral("history: %1 sales, revenue %2, %3 orders, %4 items, %5 units, average %6, "
                              "%7 refunded, %8 cancelled, %9 in all")
                   .arg(model.totalSales)
                   .arg(num(s.totalRevenue))
                   .arg(s.totalOrders)
                   .arg(s.totalItems)
                   .arg(s.totalQuantity)
                   .arg(num(s.avgOrderValue))
                   .arg(s.refundedOrders)
                   .arg(s.cancelledOrders)
                   .arg(s.allSales);
        for (const SaleModel& sale : model.sales)
            out << QStringLiteral("  %1 %2 %3 lines").arg(sale.saleId, num(sale.totalAmount)).arg(sale.items.size());
    }
    return out.join(QLatin1Char('\n'));
}

QString dashboardText(const std::shared_ptr<DatabaseService>& service, QDate today) {
    const dashboard::DashboardModel model =
        TestEnv::wait(dashboard::DashboardDatasource(service, [today] { return today; }).getDashboard());
    const dashboard::DashboardSummary& s = model.summary;
    QStringList out;
    out << QStringLiteral("dashboard %1: revenue %2, yesterday %3, %4 orders, average %5, %6 products, "
                          "%7 categories, %8 low, value %9")
               .arg(model.day.toString(Qt::ISODate), num(s.todayRevenue), num(s.yesterdayRevenue))
               .arg(s.todayOrders)
               .arg(num(s.averageOrderValue))
               .arg(s.totalProducts)
               .arg(s.totalCategories)
               .arg(s.totalLowStockProducts)
               .arg(num(s.inventoryValue));
    for (const dashboard::TopSellingProductRef& p : model.topSellingProducts)
        out << QStringLiteral("  top %1 %2 %3 %4").arg(p.id).arg(p.unitsSold).arg(num(p.revenue), num(p.performance));
    QStringList week;
    for (int i = 0; i < model.weeklyRevenue.size(); ++i)
        week << num(model.weeklyRevenue[i]) + QLatin1Char('/') + num(model.weeklyOrders.value(i));
    out << QStringLiteral("  week ") + week.join(QLatin1Char(' '));
    out << QStringLiteral("  %1 low, %2 recent sales, %3 recent entries")
               .arg(model.lowStockProducts.size())
               .arg(model.recentSales.size())
               .arg(model.recentStockEntries.size());
    return out.join(QLatin1Char('\n'));
}

class KeptTotalsParity : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shop_ = new TestDatabase;
        DemoDataOptions options;
        options.productCount = 120;
        options.history = true;
        options.anchor = kNow;
        TestEnv::wait(seedDemoData(shop_->service(), options));
        rows_ = new std::shared_ptr<DatabaseService>(openFromRows(*shop_));
    }
    static void TearDownTestSuite() {
        TestEnv::wait((*rows_)->close());
        delete rows_;
        delete shop_;
    }

    // A copy of the shop opened while its kept totals are stale and another program holds
    // it for writing: the open cannot rebuild them, and everything reads the rows.
    static std::shared_ptr<DatabaseService> openFromRows(TestDatabase& shop) {
        const QString copy = shop.folder() + QStringLiteral("/rows.db");
        shop.exec("VACUUM INTO '" + copy.toStdString() + "'");
        {
            SQLite::Database file(copy.toStdString(), SQLite::OPEN_READWRITE);
            file.exec("PRAGMA journal_mode = WAL");
            file.exec("DELETE FROM kept_totals_version");
        }
        SQLite::Database other(copy.toStdString(), SQLite::OPEN_READWRITE);
        other.exec("BEGIN IMMEDIATE");
        auto service = std::make_shared<DatabaseService>(0);
        TestEnv::wait(service->openFile(copy));
        other.exec("ROLLBACK");
        return service;
    }

    static bool usable(const std::shared_ptr<DatabaseService>& service) {
        return TestEnv::wait(service->run([s = service.get()](SQLite::Database&) { return s->keptTotalsUsable(); }));
    }

    std::string scalar(const std::string& sql) { return shop_->scalar(sql); }

    static TestDatabase* shop_;
    static std::shared_ptr<DatabaseService>* rows_;
};

TestDatabase* KeptTotalsParity::shop_ = nullptr;
std::shared_ptr<DatabaseService>* KeptTotalsParity::rows_ = nullptr;

TEST_F(KeptTotalsParity, EveryReportTheSalesHistoryAndTheDashboardAnswerTheSameBothWays) {
    const std::shared_ptr<DatabaseService> kept = shop_->shared();
    const std::shared_ptr<DatabaseService> rows = *rows_;
    ASSERT_TRUE(usable(kept));
    ASSERT_FALSE(usable(rows));

    // Searches the shop's own rows answer: a word of a product sold often, a piece of a sale
    // id, a letter nearly every product holds.
    const QString product = QString::fromStdString(
        scalar("SELECT p.name FROM sale_items i JOIN products p ON p.id = i.product_id GROUP BY p.id "
               "ORDER BY COUNT(*) DESC LIMIT 1"));
    const QString word = product.section(QLatin1Char(' '), 0, 0);
    const QString saleId = QString::fromStdString(scalar("SELECT id FROM sales ORDER BY created_at DESC LIMIT 1"));
    const QString idPiece = saleId.mid(saleId.size() / 2, 4);
    const QString category = QString::fromStdString(
        scalar("SELECT category_id FROM products GROUP BY category_id ORDER BY COUNT(*) DESC LIMIT 1"));
    const QString supplier = QString::fromStdString(
        scalar("SELECT supplier_id FROM stock_entries GROUP BY supplier_id ORDER BY COUNT(*) DESC LIMIT 1"));
    ASSERT_FALSE(word.isEmpty());
    ASSERT_FALSE(idPiece.isEmpty());
    ASSERT_FALSE(category.isEmpty());
    ASSERT_FALSE(supplier.isEmpty());

    const auto key = [](const QString& k, const QString& v) { return QPair<QString, std::optional<QString>>(k, v); };
    const QString completed = QStringLiteral("completed");
    const std::vector<Case> cases = {
        {"today", ReportDateRange::today(kNow), {}, {}},
        {"last 7 days", ReportDateRange::last7Days(kNow), {}, {}},
        {"last 30 days, completed",
         ReportDateRange::last30Days(kNow),
         {},
         {key(ReportExtraKeys::saleStatus, completed)}},
        {"this month, refunded",
         ReportDateRange::thisMonth(kNow),
         {},
         {key(ReportExtraKeys::saleStatus, QStringLiteral("refunded"))}},
        {"last month, by card",
         ReportDateRange::lastMonth(kNow),
         {},
         {key(ReportExtraKeys::paymentMethod, QStringLiteral("card"))}},
        {"this year", ReportDateRange::thisYear(kNow), {}, {}},
        {"all time, completed", ReportDateRange::allTime(kNow), {}, {key(ReportExtraKeys::saleStatus, completed)}},
        {"over new year", ReportDateRange::custom(QDate(2024, 12, 20), QDate(2025, 1, 10)), {}, {}},
        {"half a day",
         {ReportDateRangePreset::custom, QDateTime(QDate(2025, 5, 20), QTime(9, 30)),
          QDateTime(QDate(2025, 5, 20), QTime(14, 15))},
         {},
         {}},
        {"last 30 days, a product", ReportDateRange::last30Days(kNow), word, {}},
        {"this year, a product, completed",
         ReportDateRange::thisYear(kNow),
         word,
         {key(ReportExtraKeys::saleStatus, completed)}},
        {"all time, a product, by cash",
         ReportDateRange::allTime(kNow),
         word,
         {key(ReportExtraKeys::paymentMethod, QStringLiteral("cash"))}},
        {"last 7 days, nearly everything", ReportDateRange::last7Days(kNow), QStringLiteral("e"), {}},
        {"all time, nearly everything, completed",
         ReportDateRange::allTime(kNow),
         QStringLiteral("a"),
         {key(ReportExtraKeys::saleStatus, completed)}},
        {"all time, a sale id", ReportDateRange::allTime(kNow), idPiece, {}},
        // Searches many products match over the whole history, which read the kept movements
        // per product and day and the kept sale rows with their products' names.
        {"all time, a third of the products", ReportDateRange::allTime(kNow), QStringLiteral("er"), {}},
        {"all time, a third of the products, refunded",
         ReportDateRange::allTime(kNow),
         QStringLiteral("er"),
         {key(ReportExtraKeys::saleStatus, QStringLiteral("refunded"))}},
        {"all time, nearly everything, by card",
         ReportDateRange::allTime(kNow),
         QStringLiteral("a"),
         {key(ReportExtraKeys::paymentMethod, QStringLiteral("card"))}},
        {"over new year, a third of the products",
         ReportDateRange::custom(QDate(2024, 12, 20), QDate(2025, 1, 10)),
         QStringLiteral("er"),
         {}},
        {"all time, a line feed", ReportDateRange::allTime(kNow), QStringLiteral("e\na"), {}},
        {"this year, nothing", ReportDateRange::thisYear(kNow), QStringLiteral("zqxj"), {}},
        {"this year, a category and a supplier",
         ReportDateRange::thisYear(kNow),
         {},
         {key(ReportExtraKeys::categoryId, category), key(ReportExtraKeys::supplierId, supplier)}},
        {"all time, a product in a category of a supplier",
         ReportDateRange::allTime(kNow),
         word,
         {key(ReportExtraKeys::categoryId, category), key(ReportExtraKeys::supplierId, supplier)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportFilterState filters{c.range, c.search, c.extra};
        const QString reports = reportsText(kept, filters);
        EXPECT_EQ(reportsText(rows, filters).toStdString(), reports.toStdString());
        const QString history = historyText(kept, filters);
        EXPECT_EQ(historyText(rows, filters).toStdString(), history.toStdString());
        // A small shop's searches mostly read every movement of their products; each way a
        // long history would choose answers the same.
        const QString movement = movementText(TestEnv::wait(StockMovementLocalDatasource(rows).fetch(filters, 1)));
        for (const auto plan : {StockMovementLocalDatasource::SearchPlan::keptMatching,
                                StockMovementLocalDatasource::SearchPlan::keptLeftOut}) {
            SCOPED_TRACE(static_cast<int>(plan));
            EXPECT_EQ(
                movementText(TestEnv::wait(StockMovementLocalDatasource(kept).fetch(filters, 1, plan))).toStdString(),
                movement.toStdString());
        }
        EXPECT_FALSE(history.startsWith(QStringLiteral("failed"))) << history.toStdString();
    }
    // The searches find sales, not only empty answers.
    EXPECT_TRUE(reportsText(kept, {ReportDateRange::allTime(kNow), idPiece, {}}).contains(QStringLiteral("  sale ")));
    EXPECT_FALSE(
        historyText(kept, {ReportDateRange::thisYear(kNow), word, {}}).startsWith(QStringLiteral("history: 0 ")));

    for (const QDate day : {kNow.date(), kNow.date().addDays(-1), QDate(2025, 1, 1), QDate(2023, 1, 1)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(dashboardText(rows, day).toStdString(), dashboardText(kept, day).toStdString());
    }
}

}  // namespace kept_totals_parity
