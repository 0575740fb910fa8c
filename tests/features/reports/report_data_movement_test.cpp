#include "features/reports/data/datasource/stock_adjustment_history_local_datasource.h"
#include "features/reports/data/datasource/stock_movement_local_datasource.h"
#include "features/reports/data/datasource/supplier_purchases_local_datasource.h"
#include "features/reports/data/repository/stock_movement_repository.h"
#include "features/reports/presentation/cubit/stock_movement_cubit.h"
#include "reports_data_fixture.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>

using namespace reports;

class MovementReportDataTest : public ReportsDataFixture {
protected:
    MovementReportDataTest()
        : movement(std::make_shared<StockMovementLocalDataSource>(db.shared())),
          purchases(std::make_shared<SupplierPurchasesLocalDataSource>(db.shared())),
          adjustments(std::make_shared<ReportsStockAdjustmentHistoryLocalDataSource>(db.shared())) {
        addProduct("p1", "Green Tea", "GT-1", 1, 2, 10);
        addProduct("p2", "Cola", "abc-9", 1, 1, 10);
        addSupplier("s1", "Alpha Foods");
        addSupplier("s2", "Beta Trading");
    }

    // Makes every read of the scratch table's reason column fail to prepare, as the page does.
    void failPageQueries(bool fail) {
        TestEnv::wait(db.service().run([fail](SQLite::Database& d) {
            sqlite3_set_authorizer(d.getHandle(), fail ? &denyReason : nullptr, nullptr);
        }));
    }
    static int denyReason(void*, int action, const char* table, const char* column, const char*, const char*) {
        if (action == SQLITE_READ && table && column && std::strcmp(table, "stock_movement_scratch") == 0 &&
            std::strcmp(column, "reason") == 0)
            return SQLITE_DENY;
        return SQLITE_OK;
    }

    std::shared_ptr<StockMovementLocalDataSource> movement;
    std::shared_ptr<SupplierPurchasesLocalDataSource> purchases;
    std::shared_ptr<ReportsStockAdjustmentHistoryLocalDataSource> adjustments;
};

TEST_F(MovementReportDataTest, SignedLedgerAndTotals) {
    addSale("S-1", "2025-03-03 10:00:00", 10, 0, 0, "completed", "cash", "Mona");
    addSaleLine("S-1", "p1", 3, 2);
    addSale("S-2", "2025-03-03 11:00:00", 10, 0, 0, "refunded");
    addSaleLine("S-2", "p1", 7, 2);
    addReceipt("R-1", "s1", "2025-03-03 09:00:00");
    addReceiptLine("R-1", "p1", 5);
    addAdjustment("A-1", "2025-03-04 18:00:00");
    addAdjustmentLine("A-1", "p1", 2);
    addAdjustment("A-2", "2025-03-04 19:00:00", "draft");
    addAdjustmentLine("A-2", "p2", -4);

    const StockMovementData data = TestEnv::wait(movement->fetch(filters(), 1));
    EXPECT_DOUBLE_EQ(data.summary.totalInbound, 5);
    EXPECT_DOUBLE_EQ(data.summary.totalOutbound, 3);
    EXPECT_DOUBLE_EQ(data.summary.totalAdjustments, 6);
    ASSERT_EQ(data.trend.size(), 2);
    EXPECT_DOUBLE_EQ(data.trend[0].inbound, 5);
    EXPECT_DOUBLE_EQ(data.trend[0].outbound, 3);
    EXPECT_DOUBLE_EQ(data.trend[1].inbound, 0);
    EXPECT_EQ(data.total, 4);
    ASSERT_EQ(data.rows.size(), 4);
    // Newest first.
    EXPECT_EQ(data.rows[0].referenceId, QStringLiteral("A-2"));
    EXPECT_EQ(data.rows[0].movementType, StockMovementType::adjustment);
    EXPECT_DOUBLE_EQ(data.rows[0].quantity, -4);
    EXPECT_EQ(data.rows[0].reason, QStringLiteral("Count"));
    EXPECT_DOUBLE_EQ(data.rows[1].quantity, 2);
    EXPECT_EQ(data.rows[2].movementType, StockMovementType::sale);
    EXPECT_DOUBLE_EQ(data.rows[2].quantity, -3);
    EXPECT_EQ(data.rows[2].createdBy, QStringLiteral("Mona"));
    EXPECT_FALSE(data.rows[2].reason.has_value());
    EXPECT_EQ(data.rows[3].movementType, StockMovementType::purchase);
    EXPECT_DOUBLE_EQ(data.rows[3].quantity, 5);
    EXPECT_EQ(data.rows[3].productSku, QStringLiteral("GT-1"));
    EXPECT_EQ(data.rows[3].createdBy, QStringLiteral("Admin"));

    const StockMovementData search =
        TestEnv::wait(movement->fetch(filters().copyWith(std::nullopt, QStringLiteral("ABC")), 1));
    ASSERT_EQ(search.rows.size(), 1);
    EXPECT_EQ(search.rows[0].referenceId, QStringLiteral("A-2"));

    const StockMovementData none =
        TestEnv::wait(movement->fetch(between("2024-01-01 00:00:00", "2024-01-31 23:59:59"), 1));
    EXPECT_DOUBLE_EQ(none.summary.totalInbound + none.summary.totalOutbound + none.summary.totalAdjustments, 0);
    EXPECT_TRUE(none.trend.isEmpty());
    EXPECT_TRUE(none.rows.isEmpty());
}

// Movements at one time keep one order, so the pages neither repeat nor skip any.
TEST_F(MovementReportDataTest, PagesOfEqualTimesSplitTheLedgerOnce) {
    addSale("S-1", "2025-03-03 10:00:00", 10);
    for (int i = 1; i <= 25; ++i) addSaleLine("S-1", i % 2 ? "p1" : "p2", i, 2);
    QList<double> seen;
    for (int page : {1, 2}) {
        const StockMovementData data = TestEnv::wait(movement->fetch(filters(), page));
        EXPECT_EQ(data.total, 25);
        for (const StockMovementRow& row : data.rows) {
            seen.append(-row.quantity);
            EXPECT_EQ(row.productSku, int(-row.quantity) % 2 ? QStringLiteral("GT-1") : QStringLiteral("abc-9"));
        }
    }
    std::sort(seen.begin(), seen.end());
    QList<double> all;
    for (int i = 1; i <= 25; ++i) all.append(i);
    EXPECT_EQ(seen, all);
}

TEST_F(MovementReportDataTest, AFailedPageLeavesNoScratchTableAndTheNextFetchWorks) {
    addReceipt("R-1", "s1", "2025-03-03 09:00:00");
    addReceiptLine("R-1", "p1", 5);
    StockMovementCubit cubit(std::make_shared<StockMovementRepository>(movement), clock());

    failPageQueries(true);
    TestEnv::wait(cubit.load());
    EXPECT_EQ(cubit.state().status, ReportStatus::error);
    EXPECT_TRUE(cubit.state().errorMessage.value_or(QString()).contains(QStringLiteral("prohibited")));
    failPageQueries(false);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_temp_master WHERE name = 'stock_movement_scratch'"), "0");

    TestEnv::wait(cubit.load());
    EXPECT_EQ(cubit.state().status, ReportStatus::loaded);
    EXPECT_EQ(cubit.state().data->rows.size(), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_temp_master WHERE name = 'stock_movement_scratch'"), "0");
}

TEST_F(MovementReportDataTest, PurchasesPerSupplier) {
    addReceipt("R-1", "s1", "2025-03-01 09:00:00", 2, 100);
    addReceipt("R-2", "s1", "2025-03-02 09:00:00", 3, 50);
    addReceipt("R-3", "s1", "2025-03-03 09:00:00", 1, 25);
    addReceipt("R-4", "s2", "2025-03-03 10:00:00", 4, 500);
    addReceipt("R-5", "s2", "2025-01-03 10:00:00", 4, 999);  // outside the range

    const SupplierPurchasesData data = TestEnv::wait(purchases->fetch(filters(), 1));
    EXPECT_DOUBLE_EQ(data.summary.purchaseCost, 675);
    EXPECT_EQ(data.summary.orders, 4);
    EXPECT_EQ(data.summary.products, 10);
    EXPECT_EQ(data.total, 2);
    ASSERT_EQ(data.rows.size(), 2);
    EXPECT_EQ(data.rows[0].supplierName, QStringLiteral("Beta Trading"));
    EXPECT_EQ(data.rows[1].orders, 3);
    EXPECT_EQ(data.rows[1].items, 6);
    EXPECT_DOUBLE_EQ(data.rows[1].totalCost, 175);
    EXPECT_EQ(data.rows[1].lastPurchase, QDateTime(QDate(2025, 3, 3), QTime(9, 0)));

    const SupplierPurchasesData one =
        TestEnv::wait(purchases->fetch(filters().withExtra(ReportExtraKeys::supplierId, QStringLiteral("s1")), 1));
    EXPECT_EQ(one.total, 1);
    const SupplierPurchasesData searched =
        TestEnv::wait(purchases->fetch(filters().copyWith(std::nullopt, QStringLiteral("beta")), 1));
    ASSERT_EQ(searched.rows.size(), 1);
    EXPECT_TRUE(TestEnv::wait(purchases->fetch(between("2024-01-01 00:00:00", "2024-01-31 23:59:59"), 1)).rows.isEmpty());
}

TEST_F(MovementReportDataTest, AdjustmentHistoryListsDraftsToo) {
    addAdjustment("A-1", "2025-03-04 18:00:00", "draft", -12.5, "Damaged");
    addAdjustment("A-2", "2025-03-04 19:00:00", "completed", 4);
    addAdjustment("B-3", "2025-01-04 19:00:00", "completed", 100);

    const StockAdjustmentHistoryData data = TestEnv::wait(adjustments->fetch(filters(), 1));
    EXPECT_EQ(data.summary.adjustments, 2);
    EXPECT_DOUBLE_EQ(data.summary.valueImpact, -8.5);
    EXPECT_EQ(data.total, 2);
    ASSERT_EQ(data.rows.size(), 2);
    EXPECT_EQ(data.rows[1].adjustmentId, QStringLiteral("A-1"));
    EXPECT_EQ(data.rows[1].status, QStringLiteral("draft"));
    EXPECT_EQ(data.rows[1].reason, QStringLiteral("Damaged"));
    EXPECT_EQ(data.rows[1].createdBy, QStringLiteral("Admin"));
    EXPECT_EQ(data.rows[1].items, 1);
    EXPECT_EQ(data.rows[1].createdAt, QDateTime(QDate(2025, 3, 4), QTime(18, 0)));

    EXPECT_EQ(TestEnv::wait(adjustments->fetch(filters().copyWith(std::nullopt, QStringLiteral("a-2")), 1)).total, 1);
}
