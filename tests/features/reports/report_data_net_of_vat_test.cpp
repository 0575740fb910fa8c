#include "features/pos/data/datasources/pos_datasource.h"
#include "features/reports/data/datasources/profit_report_local_datasource.h"
#include "features/reports/data/datasources/sales_report_local_datasource.h"
#include "reports_data_fixture.h"
#include "support/test_env.h"

#include "core/utils/sale_calculator.h"

#include <cmath>
#include <vector>

using namespace reports;

namespace {

struct Line {
    const char* product;
    double quantity;
    double price;  // VAT included
    double cost;
};

// Half away from zero to cents, as a till's receipt rounds.
double cents(double value) { return std::round(value * 100.0) / 100.0; }

class NetOfVatTest : public ReportsDataFixture {
protected:
    NetOfVatTest() : pos(std::make_shared<PosDatasource>(db.shared())) {
        addProduct("p1", "Water", "W-1", 1, 0.60, 1000);
        addProduct("p2", "Cheese", "C-1", 1, 2.00, 1000);
    }

    // A sale as the counter writes it, prices including 15 % VAT.
    void sell(const std::vector<Line>& lines) {
        CartModel cart;
        cart.id = newCartId();
        cart.createdAt = QDateTime::currentDateTime();
        std::vector<Vat::LineInput> priced;
        for (const Line& line : lines) {
            auto product = std::make_shared<PosProduct>();
            product->productId = QString::fromLatin1(line.product);
            product->name = product->productId;
            product->sellingPrice = line.price;
            product->costPrice = line.cost;
            cart.items.push_back(CartItemModel{newCartId(), product, QString(), line.quantity});
            priced.push_back({line.price, line.quantity});
        }
        cart.totals = SaleCalculator::calculate(priced, true, 15, true, 2);
        ASSERT_TRUE(TestEnv::wait(pos->completeSale(cart, PaymentMethod::cash)).isSuccess());
        // Each line's VAT is its price less the price over 1.15, to the cent.
        for (const Line& line : lines) {
            const double gross = cents(line.quantity * line.price);
            const double vat = cents(gross * 15.0 / 115.0);
            expectedRevenue += gross - vat;
            expectedCost += line.quantity * line.cost;
        }
    }

    static ReportFilterState always() { return between("2000-01-01 00:00:00", "2100-12-31 23:59:59"); }

    std::shared_ptr<PosDatasource> pos;
    double expectedRevenue = 0;
    double expectedCost = 0;
};

TEST_F(NetOfVatTest, ProfitAndMarginLeaveTheVatOut) {
    sell({{"p1", 3, 1.00, 0.60}, {"p2", 1.25, 4.40, 2.00}});
    sell({{"p1", 7, 1.00, 0.60}});

    const double profit = expectedRevenue - expectedCost;
    const ProfitReportData data =
        TestEnv::wait(std::make_shared<ProfitReportLocalDatasource>(db.shared())->fetch(always(), 1, true, {}));
    EXPECT_NEAR(data.summary.revenue, expectedRevenue, 1e-9);
    EXPECT_NEAR(data.summary.cost, expectedCost, 1e-9);
    EXPECT_NEAR(data.summary.profit, profit, 1e-9);
    EXPECT_NEAR(data.summary.marginPercent, profit / expectedRevenue * 100.0, 1e-9);
    double rows = 0;
    for (const ProfitReportRow& row : data.rows) rows += row.profit;
    EXPECT_NEAR(rows, profit, 1e-9);

    const SalesReportData sales =
        TestEnv::wait(std::make_shared<SalesReportLocalDatasource>(db.shared())->fetch(always(), 1, false, {}));
    EXPECT_NEAR(sales.summary.revenue, expectedRevenue, 1e-9);
    EXPECT_NEAR(sales.summary.grossProfit, profit, 1e-9);
}

TEST_F(NetOfVatTest, TheExportHoldsEveryRowOfTheRange) {
    for (int i = 0; i < 23; ++i) sell({{"p1", double(i + 1), 1.00, 0.60}});
    auto source = std::make_shared<ProfitReportLocalDatasource>(db.shared());
    const ProfitReportData page = TestEnv::wait(source->fetch(always(), 1, false, QStringLiteral("profit")));
    EXPECT_EQ(page.total, 23);
    EXPECT_EQ(page.rows.size(), 20);
    QList<ProfitReportRow> rows;
    TestEnv::wait(source->forEachRow(always(), false, QStringLiteral("profit"),
                                     [&rows](const ProfitReportRow& row) { rows.append(row); }));
    ASSERT_EQ(rows.size(), 23);
    double revenue = 0;
    for (const ProfitReportRow& row : rows) revenue += row.revenue;
    EXPECT_NEAR(revenue, expectedRevenue, 1e-9);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(rows[i].invoiceId, page.rows[i].invoiceId);
}

}  // namespace
