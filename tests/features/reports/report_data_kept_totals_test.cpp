#include "core/database/consistency_check.h"
#include "core/database/database_service.h"
#include "core/database/kept_totals.h"
#include "core/logger/debug_logger.h"
#include "features/reports/data/datasources/out_of_stock_local_datasource.h"
#include "features/reports/data/datasources/profit_report_local_datasource.h"
#include "features/reports/data/datasources/sales_report_local_datasource.h"
#include "features/reports/data/datasources/stock_movement_local_datasource.h"
#include "features/sale_history/data/datasources/sale_refund.h"
#include "reports_data_fixture.h"
#include "support/older_file.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

using namespace reports;

namespace {

// Everything the four reports that read kept totals answer over February and early March,
// in one text to compare.
QString reportsText(const std::shared_ptr<DatabaseService>& service, const ReportFilterState& filters,
                    const ReportClock& clock) {
    QStringList out;
    const SalesReportData sales =
        TestEnv::wait(SalesReportLocalDatasource(service).fetch(filters, 1, false, std::nullopt));
    out << QStringLiteral("sales %1 orders, revenue %2, profit %3, %4 days")
               .arg(sales.summary.orders)
               .arg(sales.summary.revenue)
               .arg(sales.summary.grossProfit)
               .arg(sales.trend.size());
    const ProfitReportData profit =
        TestEnv::wait(ProfitReportLocalDatasource(service).fetch(filters, 1, false, std::nullopt));
    out << QStringLiteral("profit revenue %1, cost %2, profit %3, %4 sales")
               .arg(profit.summary.revenue)
               .arg(profit.summary.cost)
               .arg(profit.summary.profit)
               .arg(profit.total);
    const StockMovementData movement = TestEnv::wait(StockMovementLocalDatasource(service).fetch(filters, 1));
    out << QStringLiteral("movement in %1, out %2, adjusted %3, %4 lines, %5 days")
               .arg(movement.summary.totalInbound)
               .arg(movement.summary.totalOutbound)
               .arg(movement.summary.totalAdjustments)
               .arg(movement.total)
               .arg(movement.trend.size());
    const OutOfStockData empty = TestEnv::wait(OutOfStockLocalDatasource(service, clock).fetch(filters, 1));
    for (const OutOfStockRow& row : empty.rows)
        out << QStringLiteral("out of stock %1, last sold %2")
                   .arg(row.productName, row.lastSale ? row.lastSale->toString(Qt::ISODate) : QStringLiteral("never"));
    return out.join(QLatin1Char('\n'));
}

}  // namespace

// A file of the reports' fixture whose helpers anyone may call.
struct ShopFile : ReportsDataFixture {
    void TestBody() override {}
    using ReportsDataFixture::addAdjustment;
    using ReportsDataFixture::addAdjustmentLine;
    using ReportsDataFixture::addProduct;
    using ReportsDataFixture::addReceipt;
    using ReportsDataFixture::addReceiptLine;
    using ReportsDataFixture::addSale;
    using ReportsDataFixture::addSaleLine;
    using ReportsDataFixture::addSupplier;
    using ReportsDataFixture::db;
};

// The reports' shop: S-1 as sold, or as what stays of it after a refund of one Gone Tea and
// every Cola (subtotal, discount and tax at 0.3, the share of the value still sold).
void seedShop(ShopFile& shop, bool afterPartRefund) {
    shop.addProduct("p-gone", "Gone Tea", "T1", 1, 2, afterPartRefund ? 1 : 0);
    shop.addProduct("p-never", "Never Sold", "T2", 1, 2, 0);
    shop.addProduct("p-cola", "Cola", "C1", 1, 1, afterPartRefund ? 36 : 30);
    if (afterPartRefund) {
        shop.addSale("S-1", "2025-02-10 09:00:00", 6, 0.6, 0.3);
        shop.addSaleLine("S-1", "p-gone", 3, 2);
    } else {
        shop.addSale("S-1", "2025-02-10 09:00:00", 20, 2, 1);
        shop.addSaleLine("S-1", "p-gone", 4, 2);
        shop.addSaleLine("S-1", "p-cola", 6, std::nullopt);
    }
}

class KeptTotalsReportsTest : public ShopFile {
protected:
    KeptTotalsReportsTest() {
        seedShop(*this, false);
        addSale("S-2", "2025-02-20 15:30:00", 8);
        addSaleLine("S-2", "p-gone", 1, 2.5);
        addSale("S-3", "2025-03-05 10:00:00", 5, 0, 0, "refunded", "card");
        addSaleLine("S-3", "p-cola", 5, 1);
        addSupplier("sup", "Mill");
        addReceipt("R-1", "sup", "2025-02-01 08:00:00");
        addReceiptLine("R-1", "p-cola", 40);
        addAdjustment("A-1", "2025-02-25 18:00:00");
        addAdjustmentLine("A-1", "p-cola", -3);
    }

    QString reports(const std::shared_ptr<DatabaseService>& service) {
        return reportsText(service, between("2025-02-01 00:00:00", "2025-03-05 23:59:59"), clock());
    }
    QString reports() { return reports(db.shared()); }
};

// A file last written by a build from before the last sale time was kept: the open rebuilds
// the totals, and the out-of-stock report (which reads that time) answers.
TEST_F(KeptTotalsReportsTest, AnOlderBuildsProductTotalsAreRebuiltAndTheOutOfStockReportAnswers) {
    const QString expected = reports();
    EXPECT_TRUE(expected.contains(QStringLiteral("out of stock Never Sold, last sold never\n"
                                                 "out of stock Gone Tea, last sold 2025-02-20T15:30:00")))
        << expected.toStdString();
    OlderFile::write(db, OlderFile::kProductTotalsBeforeLastSold);

    DebugLogger::init();
    TestEnv::wait(db.service().reopen());
    EXPECT_TRUE(TestEnv::readDebugLog().contains(
        QStringLiteral("DatabaseService: kept totals rebuilt at version %1 (stored version 0; missing: "
                       "idx_product_sales_totals_units, trg_sales_totals_time; changed: product_sales_totals, "
                       "trg_sale_items_totals_insert)")
            .arg(KeptTotals::kVersion)));
    EXPECT_EQ(reports(), expected);
    EXPECT_EQ(TestEnv::wait(db.service().run([](SQLite::Database& c) { return ConsistencyCheck::findings(c); })),
              QStringList());
}

// While another program holds the file for writing, the open cannot rebuild stale totals:
// the reports then answer from the rows, and the next open rebuilds them.
TEST_F(KeptTotalsReportsTest, WhileTheTotalsCannotBeRebuiltTheReportsAnswerFromTheRows) {
    const QString expected = reports();
    OlderFile::write(db, "DROP TABLE sales_day_totals; DROP TABLE stock_day_totals; DROP TRIGGER trg_sales_totals_time;"
                         "UPDATE product_sales_totals SET last_sold_at = NULL");
    SQLite::Database other(db.path().toStdString(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN IMMEDIATE");

    auto busy = std::make_shared<DatabaseService>(0);
    TestEnv::wait(busy->openFile(db.path()));
    EXPECT_FALSE(TestEnv::wait(busy->run([s = busy.get()](SQLite::Database&) { return s->keptTotalsUsable(); })));
    EXPECT_EQ(reports(busy), expected);
    TestEnv::wait(busy->close());

    other.exec("ROLLBACK");
    TestEnv::wait(db.service().reopen());
    EXPECT_TRUE(TestEnv::wait(db.service().run([this](SQLite::Database&) { return db.service().keptTotalsUsable(); })));
    EXPECT_EQ(reports(), expected);
}

// After a part refund every report reads what stays sold, exactly as from a file that only
// ever held those rows, whether read from the kept totals or from the rows.
TEST_F(KeptTotalsReportsTest, APartRefundMovesTheReportsAsTheRowsOfWhatStaysSold) {
    ShopFile reference;
    seedShop(reference, true);
    reference.addSale("S-2", "2025-02-20 15:30:00", 8);
    reference.addSaleLine("S-2", "p-gone", 1, 2.5);
    reference.addSale("S-3", "2025-03-05 10:00:00", 5, 0, 0, "refunded", "card");
    reference.addSaleLine("S-3", "p-cola", 5, 1);
    reference.addSupplier("sup", "Mill");
    reference.addReceipt("R-1", "sup", "2025-02-01 08:00:00");
    reference.addReceiptLine("R-1", "p-cola", 40);
    reference.addAdjustment("A-1", "2025-02-25 18:00:00");
    reference.addAdjustmentLine("A-1", "p-cola", -3);
    const QString expected = reports(reference.db.shared());
    ASSERT_NE(reports(), expected);

    const bool whole = TestEnv::wait(db.service().run([](SQLite::Database& c) {
        return SaleRefund::refundLines(c, "S-1", {{"line-1", 1}, {"line-2", 6}}, "2025-03-06 10:00:00");
    }));
    EXPECT_FALSE(whole);
    EXPECT_EQ(reports(), expected);
    EXPECT_TRUE(expected.contains(QStringLiteral("sales 2 orders, revenue 13.4"))) << expected.toStdString();
    EXPECT_EQ(TestEnv::wait(db.service().run([](SQLite::Database& c) { return ConsistencyCheck::findings(c); })),
              QStringList());

    // Read from the rows, as while the totals cannot be rebuilt.
    OlderFile::write(db, "DROP TABLE sales_day_totals; DROP TABLE stock_day_totals; DROP TRIGGER trg_sales_totals_time;"
                         "UPDATE product_sales_totals SET last_sold_at = NULL");
    SQLite::Database other(db.path().toStdString(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN IMMEDIATE");
    auto busy = std::make_shared<DatabaseService>(0);
    TestEnv::wait(busy->openFile(db.path()));
    EXPECT_FALSE(TestEnv::wait(busy->run([s = busy.get()](SQLite::Database&) { return s->keptTotalsUsable(); })));
    EXPECT_EQ(reports(busy), expected);
    TestEnv::wait(busy->close());
    other.exec("ROLLBACK");
}
