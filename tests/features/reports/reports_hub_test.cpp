#include "reports_hub_fixture.h"

#include "core/widgets/report_sub_nav_chip.h"
#include "features/reports/presentation/cubit/inventory_valuation_cubit.h"
#include "features/reports/presentation/cubit/low_stock_cubit.h"
#include "features/reports/presentation/cubit/out_of_stock_cubit.h"
#include "features/reports/presentation/cubit/profit_report_cubit.h"
#include "features/reports/presentation/cubit/sales_report_cubit.h"
#include "features/reports/presentation/cubit/stock_adjustment_history_cubit.h"
#include "features/reports/presentation/cubit/stock_movement_cubit.h"
#include "features/reports/presentation/cubit/supplier_purchases_cubit.h"
#include "features/reports/presentation/screens/inventory_reports_screen.h"
#include "features/reports/presentation/screens/inventory_valuation_screen.h"
#include "features/reports/presentation/screens/low_stock_screen.h"
#include "features/reports/presentation/screens/operations_reports_screen.h"
#include "features/reports/presentation/screens/out_of_stock_screen.h"
#include "features/reports/presentation/screens/profit_report_screen.h"
#include "features/reports/presentation/screens/reports_screen.h"
#include "features/reports/presentation/screens/sales_report_screen.h"
#include "features/reports/presentation/screens/stock_adjustment_history_screen.h"
#include "features/reports/presentation/screens/stock_movement_screen.h"
#include "features/reports/presentation/screens/supplier_purchases_screen.h"
#include "features/reports/presentation/widgets/report_filter_bar.h"
#include "features/reports/presentation/widgets/report_workspace.h"
#include "support/test_env.h"

#include <QSemaphore>
#include <QStackedWidget>
#include <QTest>

#include <functional>

using namespace reports;

namespace {

// One report holder of the page, seen through what the hub promises about it.
struct Holder {
    QString name;
    CubitBase* cubit;
    std::function<ReportStatus()> status;
    std::function<ReportDateRangePreset()> preset;
    std::shared_ptr<const bool> alive;
};

template <typename C>
Holder holder(QString name, C* cubit) {
    return {std::move(name), cubit, [cubit] { return cubit->state().status; },
            [cubit] { return cubit->state().filters.dateRange.preset; }, cubit->lifeGuard()};
}

std::vector<Holder> holdersOf(ReportsScreen* page) {
    InventoryReportsScreen* inventory = page->inventoryReports();
    OperationsReportsScreen* operations = page->operationsReports();
    return {
        holder(QStringLiteral("sales"), page->salesReport()->cubit()),
        holder(QStringLiteral("profit"), page->profitReport()->cubit()),
        holder(QStringLiteral("valuation"), inventory->valuationScreen()->cubit()),
        holder(QStringLiteral("low stock"), inventory->lowStockScreen()->cubit()),
        holder(QStringLiteral("out of stock"), inventory->outOfStockScreen()->cubit()),
        holder(QStringLiteral("stock movement"), inventory->stockMovementScreen()->cubit()),
        holder(QStringLiteral("supplier purchases"), operations->supplierPurchasesScreen()->cubit()),
        holder(QStringLiteral("adjustments"), operations->stockAdjustmentHistoryScreen()->cubit()),
    };
}

bool allAnswered(const std::vector<Holder>& holders) {
    for (const Holder& h : holders)
        if (h.status() == ReportStatus::initial || h.status() == ReportStatus::loading) return false;
    return true;
}

class ReportsHubTest : public ReportsScreenFixture {
protected:
    ReportsScreen* openPage() {
        auto* page = new ReportsScreen;
        show(page, QSize(1280, 800));
        return page;
    }

    // Every tab and every chip, the selected ones included, tapped in turn.
    static void tapEverything(ReportsScreen* page) {
        for (int tab = 0; tab < 4; ++tab) {
            QTest::mouseClick(page->tab(tab), Qt::LeftButton);
            if (tab == ReportsScreen::inventory)
                for (int chip = 0; chip < 4; ++chip)
                    QTest::mouseClick(page->inventoryReports()->chip(chip), Qt::LeftButton);
            if (tab == ReportsScreen::operations)
                for (int chip = 0; chip < 2; ++chip)
                    QTest::mouseClick(page->operationsReports()->chip(chip), Qt::LeftButton);
        }
    }
};

}  // namespace

// The eight loads queue behind whatever holds the one database worker; the page is built,
// and switches tabs and chips, without waiting for them.
TEST_F(ReportsHubTest, OpeningStartsEightLoadsAndTabsSwitchWhileTheWorkerIsBusy) {
    seedShop();
    QSemaphore gate;
    QFuture<void> busy = db.service().run([&gate](SQLite::Database&) { gate.acquire(); });

    ReportsScreen* page = openPage();
    const std::vector<Holder> holders = holdersOf(page);
    ASSERT_EQ(holders.size(), 8u);
    for (const Holder& h : holders) EXPECT_EQ(h.status(), ReportStatus::loading) << h.name.toStdString();

    QTest::mouseClick(page->tab(ReportsScreen::operations), Qt::LeftButton);
    EXPECT_EQ(page->selectedIndex(), ReportsScreen::operations);
    EXPECT_EQ(page->stack()->currentWidget(), page->operationsReports());
    QTest::mouseClick(page->operationsReports()->chip(OperationsReportsScreen::stockAdjustments), Qt::LeftButton);
    EXPECT_EQ(page->operationsReports()->selectedIndex(), OperationsReportsScreen::stockAdjustments);
    QTest::mouseClick(page->tab(ReportsScreen::inventory), Qt::LeftButton);
    QTest::mouseClick(page->inventoryReports()->chip(InventoryReportsScreen::stockMovement), Qt::LeftButton);
    EXPECT_EQ(page->stack()->currentWidget(), page->inventoryReports());
    EXPECT_EQ(page->inventoryReports()->stack()->currentWidget(), page->inventoryReports()->stockMovementScreen());

    // From here on each holder may change once: its one answer.
    std::vector<int> changes(holders.size(), 0);
    for (std::size_t i = 0; i < holders.size(); ++i)
        QObject::connect(holders[i].cubit, &CubitBase::stateChanged, page, [&changes, i] { ++changes[i]; });
    gate.release();
    TestEnv::wait(busy);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return allAnswered(holders); }));
    TestEnv::flushEvents();
    for (std::size_t i = 0; i < holders.size(); ++i) {
        EXPECT_EQ(changes[i], 1) << holders[i].name.toStdString();
        EXPECT_NE(holders[i].status(), ReportStatus::error) << holders[i].name.toStdString();
    }
    EXPECT_EQ(page->operationsReports()->supplierPurchasesScreen()->cubit()->state().status, ReportStatus::loaded);

    // Switching, the selected tab and chip included, reloads nothing.
    tapEverything(page);
    TestEnv::flushEvents();
    for (std::size_t i = 0; i < holders.size(); ++i) EXPECT_EQ(changes[i], 1) << holders[i].name.toStdString();
    EXPECT_EQ(page->selectedIndex(), ReportsScreen::operations);
}

TEST_F(ReportsHubTest, AChangedProfitPeriodOutlivesATripToSales) {
    ReportsScreen* page = openPage();
    const std::vector<Holder> holders = holdersOf(page);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return allAnswered(holders); }));

    QTest::mouseClick(page->tab(ReportsScreen::profit), Qt::LeftButton);
    ProfitReportScreen* profit = page->profitReport();
    const auto& offered = DateRangeDropdown::offeredPresets();
    const auto at = std::find(offered.begin(), offered.end(), ReportDateRangePreset::last30Days);
    ASSERT_NE(at, offered.end());
    profit->filterBar()->dateDropdown()->pick(static_cast<int>(at - offered.begin()));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return profit->cubit()->state().status != ReportStatus::loading; }));

    QTest::mouseClick(page->tab(ReportsScreen::sales), Qt::LeftButton);
    EXPECT_EQ(page->stack()->currentWidget(), page->salesReport());
    QTest::mouseClick(page->tab(ReportsScreen::profit), Qt::LeftButton);
    EXPECT_EQ(page->stack()->currentWidget(), profit);
    EXPECT_EQ(profit->cubit()->state().filters.dateRange.preset, ReportDateRangePreset::last30Days);
    EXPECT_EQ(profit->filterBar()->dateRange().preset, ReportDateRangePreset::last30Days);
    EXPECT_EQ(page->salesReport()->cubit()->state().filters.dateRange.preset, ReportDateRangePreset::last7Days);
}

// What the home shell does when the user leaves for the dashboard and comes back.
TEST_F(ReportsHubTest, LeavingClosesEveryHolderAndComingBackStartsAfresh) {
    ReportsScreen* page = openPage();
    std::vector<Holder> before = holdersOf(page);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return allAnswered(before); }));
    page->profitReport()->cubit()->updateDateRange(ReportDateRange::last30Days(QDateTime::currentDateTime()));
    QTest::mouseClick(page->tab(ReportsScreen::operations), Qt::LeftButton);
    QTest::mouseClick(page->operationsReports()->chip(OperationsReportsScreen::stockAdjustments), Qt::LeftButton);

    window.reset();
    for (const Holder& h : before) EXPECT_FALSE(*h.alive) << h.name.toStdString();

    page = openPage();
    const std::vector<Holder> after = holdersOf(page);
    EXPECT_EQ(page->selectedIndex(), ReportsScreen::sales);
    EXPECT_EQ(page->stack()->currentWidget(), page->salesReport());
    EXPECT_EQ(page->inventoryReports()->selectedIndex(), InventoryReportsScreen::valuation);
    EXPECT_EQ(page->operationsReports()->selectedIndex(), OperationsReportsScreen::supplierPurchases);
    for (const Holder& h : after) {
        EXPECT_TRUE(*h.alive) << h.name.toStdString();
        EXPECT_EQ(h.preset(), ReportDateRangePreset::last7Days) << h.name.toStdString();
        EXPECT_NE(h.status(), ReportStatus::initial) << h.name.toStdString();
    }
    ASSERT_TRUE(TestEnv::waitUntil([&] { return allAnswered(after); }));
}
