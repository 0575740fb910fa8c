#include "features/reports/data/datasources/inventory_valuation_local_datasource.h"
#include "features/reports/data/datasources/low_stock_local_datasource.h"
#include "features/reports/data/datasources/out_of_stock_local_datasource.h"
#include "features/reports/data/datasources/profit_report_local_datasource.h"
#include "features/reports/data/datasources/sales_report_local_datasource.h"
#include "features/reports/data/datasources/stock_adjustment_history_local_datasource.h"
#include "features/reports/data/datasources/stock_movement_local_datasource.h"
#include "features/reports/data/datasources/supplier_purchases_local_datasource.h"
#include "reports_data_fixture.h"
#include "support/test_env.h"

#include <algorithm>

using namespace reports;

namespace {

// Every report finds "_", "%" and "\" as the characters they are, never as wildcards.
class ReportSearchTest : public ReportsDataFixture {
protected:
    ReportSearchTest() {
        // Each pair differs only where a wildcard would match: the second must never show.
        addProduct("p1", "Tea 50% off", "T_1", 1, 2, 0, 5);
        addProduct("p2", "Tea 500 off", "TX1", 1, 2, 0, 5);
        addProduct("p3", "Jam 50% off", "J\\1", 1, 2, 2, 5);
        addProduct("p4", "Jam 500 off", "JX1", 1, 2, 2, 5);
        addSale("S_1", "2025-03-04 10:00:00", 10);
        addSale("SX1", "2025-03-04 10:01:00", 10);
        addSale("50%A", "2025-03-04 10:02:00", 10);
        addSale("500A", "2025-03-04 10:03:00", 10);
        for (const char* sale : {"S_1", "SX1", "50%A", "500A"}) addSaleLine(sale, "p1", 1, 1);
        addSupplier("s1", "Best_Foods");
        addSupplier("s2", "BestXFoods");
        addReceipt("R1", "s1", "2025-03-04 09:00:00");
        addReceipt("R2", "s2", "2025-03-04 09:30:00");
        addReceiptLine("R1", "p1", 1);
        addReceiptLine("R2", "p2", 1);
        addAdjustment("A_1", "2025-03-04 11:00:00");
        addAdjustment("AX1", "2025-03-04 11:01:00");
        addAdjustmentLine("A_1", "p3", 1);
        addAdjustmentLine("AX1", "p4", 1);
    }

    static ReportFilterState searching(const char* text) {
        return filters().copyWith(std::nullopt, QString::fromUtf8(text));
    }
    template <typename Rows, typename Field>
    static QStringList sorted(const Rows& rows, Field field) {
        QStringList values;
        for (const auto& row : rows) values << field(row);
        values.sort();
        return values;
    }
};

}  // namespace

TEST_F(ReportSearchTest, WildcardCharactersMatchOnlyThemselves) {
    auto sales = std::make_shared<SalesReportLocalDatasource>(db.shared());
    auto profit = std::make_shared<ProfitReportLocalDatasource>(db.shared());
    auto valuation = std::make_shared<InventoryValuationLocalDatasource>(db.shared());
    auto low = std::make_shared<LowStockLocalDatasource>(db.shared());
    auto out = std::make_shared<OutOfStockLocalDatasource>(db.shared(), clock());
    auto movement = std::make_shared<StockMovementLocalDatasource>(db.shared());
    auto purchases = std::make_shared<SupplierPurchasesLocalDatasource>(db.shared());
    auto adjustments = std::make_shared<ReportsStockAdjustmentHistoryLocalDatasource>(db.shared());

    struct Case {
        const char* search;
        QStringList saleIds;
        QStringList products;     // inventory valuation
        QStringList lowProducts;  // at or below the minimum
        QStringList outProducts;  // no stock
        QStringList movementSkus;
        QStringList suppliers;
        QStringList adjustmentIds;
    };
    const Case cases[] = {
        {"_",
         {"S_1"},
         {"Tea 50% off"},
         {},
         {"Tea 50% off"},
         {"T_1", "T_1", "T_1", "T_1", "T_1"},
         {"Best_Foods"},
         {"A_1"}},
        {"50%",
         {"50%A"},
         {"Jam 50% off", "Tea 50% off"},
         {"Jam 50% off"},
         {"Tea 50% off"},
         {"J\\1", "T_1", "T_1", "T_1", "T_1", "T_1"},
         {},
         {}},
        {"\\", {}, {"Jam 50% off"}, {"Jam 50% off"}, {}, {"J\\1"}, {}, {}},
        {"%",
         {"50%A"},
         {"Jam 50% off", "Tea 50% off"},
         {"Jam 50% off"},
         {"Tea 50% off"},
         {"J\\1", "T_1", "T_1", "T_1", "T_1", "T_1"},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        const ReportFilterState f = searching(c.search);
        const SalesReportData s = TestEnv::wait(sales->fetch(f, 1, true, std::nullopt));
        EXPECT_EQ(sorted(s.rows, [](const SalesReportRow& r) { return r.invoiceId; }), c.saleIds);
        EXPECT_EQ(s.summary.orders, c.saleIds.size());
        const ProfitReportData p = TestEnv::wait(profit->fetch(f, 1, true, std::nullopt));
        EXPECT_EQ(sorted(p.rows, [](const ProfitReportRow& r) { return r.invoiceId; }), c.saleIds);
        const InventoryValuationData v = TestEnv::wait(valuation->fetch(f, 1, true, std::nullopt));
        EXPECT_EQ(sorted(v.rows, [](const InventoryValuationRow& r) { return r.productName; }), c.products);
        const LowStockData l = TestEnv::wait(low->fetch(f, 1));
        EXPECT_EQ(sorted(l.rows, [](const LowStockRow& r) { return r.productName; }), c.lowProducts);
        const OutOfStockData o = TestEnv::wait(out->fetch(f, 1));
        EXPECT_EQ(sorted(o.rows, [](const OutOfStockRow& r) { return r.productName; }), c.outProducts);
        const StockMovementData m = TestEnv::wait(movement->fetch(f, 1));
        EXPECT_EQ(sorted(m.rows, [](const StockMovementRow& r) { return r.productSku; }), c.movementSkus);
        const SupplierPurchasesData sp = TestEnv::wait(purchases->fetch(f, 1));
        EXPECT_EQ(sorted(sp.rows, [](const SupplierPurchasesRow& r) { return r.supplierName; }), c.suppliers);
        const StockAdjustmentHistoryData a = TestEnv::wait(adjustments->fetch(f, 1));
        EXPECT_EQ(sorted(a.rows, [](const StockAdjustmentHistoryRow& r) { return r.adjustmentId; }), c.adjustmentIds);
    }
}

TEST_F(ReportSearchTest, SearchTextLosesNulCharactersAndIsCut) {
    auto sales = std::make_shared<SalesReportLocalDatasource>(db.shared());
    // A NUL would end the pattern early and make "S" match every sale beginning with it.
    QString withNul = QStringLiteral("S_");
    withNul.insert(1, QChar(u'\0'));
    const SalesReportData nul =
        TestEnv::wait(sales->fetch(filters().copyWith(std::nullopt, withNul), 1, true, std::nullopt));
    EXPECT_EQ(sorted(nul.rows, [](const SalesReportRow& r) { return r.invoiceId; }), QStringList{"S_1"});
    // Only the first hundred characters count: a long search that starts with an id finds it.
    const QString longSearch = QStringLiteral("S_1") + QString(97, QLatin1Char(' ')) + QStringLiteral("anything");
    const SalesReportData cut =
        TestEnv::wait(sales->fetch(filters().copyWith(std::nullopt, longSearch), 1, true, std::nullopt));
    EXPECT_EQ(sorted(cut.rows, [](const SalesReportRow& r) { return r.invoiceId; }), QStringList{"S_1"});
}
