#include "reports_hub_fixture.h"

#include "core/dependency_injection/service_locator.h"
#include "core/widgets/app_label.h"
#include "features/reports/presentation/cubit/inventory_valuation_cubit.h"
#include "features/reports/presentation/cubit/low_stock_cubit.h"
#include "features/reports/presentation/cubit/out_of_stock_cubit.h"
#include "features/reports/presentation/screens/inventory_valuation_screen.h"
#include "features/reports/presentation/screens/low_stock_screen.h"
#include "features/reports/presentation/screens/out_of_stock_screen.h"
#include "features/reports/presentation/widgets/report_data_table.h"
#include "features/reports/presentation/widgets/report_filter_bar.h"
#include "support/test_env.h"

#include <QComboBox>
#include <QPointer>
#include <QSemaphore>
#include <QTest>

using namespace reports;

namespace {

template <typename Row>
QStringList rowTexts(const ReportDataTable<Row>* table, const std::function<bool(const Row&)>& which) {
    const auto& options = table->options();
    for (const Row& row : options.rows) {
        if (!which(row)) continue;
        QStringList texts;
        for (const auto& column : options.columns) {
            std::unique_ptr<QWidget> cell(column.cellBuilder(row));
            auto* label = qobject_cast<AppLabel*>(cell.get());
            texts.append(label ? label->text() : QString());
        }
        return texts;
    }
    return {};
}

class InventoryScreensTest : public ReportsScreenFixture {
protected:
    InventoryValuationScreen* openValuation() {
        auto datasource = serviceLocator().get<InventoryValuationLocalDatasource>();
        auto* screen = new InventoryValuationScreen(std::make_shared<InventoryValuationCubit>(datasource), datasource);
        show(screen);
        return screen;
    }
    LowStockScreen* openLowStock() {
        auto datasource = serviceLocator().get<LowStockLocalDatasource>();
        auto* screen = new LowStockScreen(std::make_shared<LowStockCubit>(datasource), datasource);
        show(screen);
        return screen;
    }
    OutOfStockScreen* openOutOfStock() {
        auto datasource = serviceLocator().get<OutOfStockLocalDatasource>();
        auto* screen = new OutOfStockScreen(std::make_shared<OutOfStockCubit>(datasource), datasource);
        show(screen);
        return screen;
    }

    template <typename S>
    static bool answered(S* screen) {
        const ReportStatus status = screen->cubit()->state().status;
        return status != ReportStatus::initial && status != ReportStatus::loading;
    }
};

}  // namespace

TEST_F(InventoryScreensTest, MissingSuppliersDatesAndSalesShowDashesAndTheNeverLabel) {
    seedShop();
    LowStockScreen* low = openLowStock();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return answered(low); }));
    // Salt was never received; milk came from Acme; 2.6 in stock shows as 2.6.
    EXPECT_EQ(rowTexts<LowStockRow>(low->table(), [](const LowStockRow& r) { return r.productName == "Salt"; }),
              (QStringList{"Salt", "Pantry", "1", "3", "-", "-"}));
    const QStringList milk =
        rowTexts<LowStockRow>(low->table(), [](const LowStockRow& r) { return r.productName == "Milk"; });
    ASSERT_EQ(milk.size(), 6);
    EXPECT_EQ(milk.mid(0, 5), (QStringList{"Milk", "Dairy", "2.6", "5", "Acme Foods"}));
    EXPECT_EQ(milk[5], QDateTime::currentDateTime().addSecs(-48 * 3600).toString(QStringLiteral("dd/MM/yyyy")));

    OutOfStockScreen* out = openOutOfStock();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return answered(out); }));
    EXPECT_EQ(rowTexts<OutOfStockRow>(out->table(), [](const OutOfStockRow& r) { return r.productName == "Soap"; }),
              (QStringList{"Soap", "Pantry", "-", "Never", "-"}));
    EXPECT_EQ(
        rowTexts<OutOfStockRow>(out->table(), [](const OutOfStockRow& r) { return r.productName == "Rice"; }).last(),
        QStringLiteral("10"));
}

TEST_F(InventoryScreensTest, OnlyStockCostAndValueHeadersSortTheValuation) {
    seedShop();
    InventoryValuationScreen* screen = openValuation();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return answered(screen); }));
    TestEnv::flushEvents();
    ReportDataTableBase* table = screen->table();
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(table->isHeaderTappable(column), column >= 2 && column <= 4) << column;

    struct Click {
        int column;
        const char* key;
        bool ascending;
        const char* firstSku;
    };
    // cost: salt 0.5 ... rice 4; tapping again turns the order round
    const Click clicks[] = {{3, "cost", true, "SLT-1"},
                            {3, "cost", false, "RCE-1"},
                            {2, "stock", true, "RCE-1"},
                            {4, "value", true, "RCE-1"},
                            {4, "value", false, "TEA-1"}};
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.key);
        QTest::mouseClick(table->headerCells()[c.column], Qt::LeftButton);
        ASSERT_TRUE(TestEnv::waitUntil([&] { return answered(screen); }));
        TestEnv::flushEvents();
        EXPECT_EQ(screen->cubit()->sortKey(), QString::fromLatin1(c.key));
        EXPECT_EQ(screen->cubit()->ascending(), c.ascending);
        EXPECT_EQ(table->arrowColumn(), c.column);
        EXPECT_EQ(table->arrowAscending(), c.ascending);
        ASSERT_FALSE(screen->table()->options().rows.isEmpty());
        EXPECT_EQ(screen->table()->options().rows.first().sku, QString::fromLatin1(c.firstSku));
    }
    // The product name does not sort.
    QTest::mouseClick(table->headerCells()[1], Qt::LeftButton);
    TestEnv::flushEvents();
    EXPECT_EQ(screen->cubit()->sortKey(), QStringLiteral("value"));

    LowStockScreen* low = openLowStock();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return answered(low); }));
    for (int column = 0; column < 6; ++column) EXPECT_FALSE(low->table()->isHeaderTappable(column)) << column;
}

// The options are read once per screen: a category added later appears only on the next
// opening, whatever the user reloads or filters meanwhile.
TEST_F(InventoryScreensTest, OptionListsLoadOncePerOpening) {
    seedShop();
    InventoryValuationScreen* screen = openValuation();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return screen->categoryOptions().size() == 2 && answered(screen); }));
    TestEnv::flushEvents();
    EXPECT_EQ(screen->categoryOptions().first().label, QStringLiteral("Dairy"));
    EXPECT_EQ(screen->categoryFilter()->comboBox()->count(), 3);

    db.exec("INSERT INTO categories(id, name) VALUES (3, 'Bakery')");
    screen->categoryFilter()->pick(2);  // Pantry
    ASSERT_TRUE(TestEnv::waitUntil([&] { return answered(screen); }));
    EXPECT_EQ(screen->cubit()->state().filters.extraValue(QStringLiteral("categoryId")), QStringLiteral("2"));
    EXPECT_EQ(screen->table()->options().rows.size(), 3);
    screen->refreshButton()->click();
    QTest::mouseClick(screen->filterBar()->clearButton(), Qt::LeftButton);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return answered(screen); }));
    TestEnv::flushEvents();
    EXPECT_EQ(screen->categoryOptions().size(), 2);
    EXPECT_EQ(screen->cubit()->state().filters.extraValue(QStringLiteral("categoryId")), std::nullopt);

    InventoryValuationScreen* again = openValuation();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return again->categoryOptions().size() == 3; }));
    EXPECT_EQ(again->categoryOptions().first().label, QStringLiteral("Bakery"));
}

TEST_F(InventoryScreensTest, AnOptionAnswerAfterTheScreenIsGoneIsDropped) {
    seedShop();
    QSemaphore gate;
    QFuture<void> busy = db.service().run([&gate](SQLite::Database&) { gate.acquire(); });
    QPointer<LowStockScreen> screen = openLowStock();
    std::shared_ptr<const bool> holderAlive = screen->cubit()->lifeGuard();
    window.reset();
    EXPECT_TRUE(screen.isNull());
    EXPECT_FALSE(*holderAlive);
    gate.release();
    TestEnv::wait(busy);
    TestEnv::flushEvents();  // the load and the options answer now, into nothing
    EXPECT_FALSE(TestEnv::readDebugLog().contains(QStringLiteral("LowStockScreen.fetchSupplierOptions failed")));
}

TEST_F(InventoryScreensTest, AFailedOptionListIsLoggedAndTheFilterOffersOnlyAll) {
    seedShop();
    db.exec("ALTER TABLE suppliers RENAME COLUMN company_name TO trading_name");
    LowStockScreen* screen = openLowStock();
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        return TestEnv::readDebugLog().contains(QStringLiteral("LowStockScreen.fetchSupplierOptions failed: "));
    }));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return answered(screen); }));
    EXPECT_TRUE(screen->supplierOptions().isEmpty());
    EXPECT_EQ(screen->supplierFilter()->comboBox()->count(), 1);
}

// Search text is only ever bound, and a supplier removed after it was chosen empties the
// report instead of breaking it.
TEST_F(InventoryScreensTest, QuotesPercentsAndVanishedSuppliersGiveEmptyReportsNotErrors) {
    seedShop();
    LowStockScreen* screen = openLowStock();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return answered(screen) && screen->supplierOptions().size() == 2; }));
    TestEnv::flushEvents();
    QTest::keyClicks(screen->table()->searchField(), QStringLiteral("'\"%_;--"));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return answered(screen); }));
    TestEnv::flushEvents();
    EXPECT_EQ(screen->cubit()->state().status, ReportStatus::empty);
    screen->table()->searchField()->clear();
    QTest::keyClicks(screen->table()->searchField(), QStringLiteral("%"));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return answered(screen); }));
    TestEnv::flushEvents();
    EXPECT_EQ(screen->cubit()->state().status, ReportStatus::empty);  // "%" is only itself, in no name
    QTest::keyClick(screen->table()->searchField(), Qt::Key_Backspace);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return answered(screen) && screen->table()->options().rows.size() == 2; }));

    screen->supplierFilter()->pick(1);  // Acme Foods
    ASSERT_TRUE(TestEnv::waitUntil([&] { return answered(screen); }));
    ASSERT_EQ(screen->table()->options().rows.size(), 1);
    db.exec("DELETE FROM stock_entry_items WHERE stock_entry_id = 'E-1'; DELETE FROM stock_entries WHERE id = 'E-1';"
            "DELETE FROM suppliers WHERE id = '1001';");
    screen->refreshButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return answered(screen); }));
    EXPECT_EQ(screen->cubit()->state().status, ReportStatus::empty);
    EXPECT_EQ(screen->table()->body(), ReportDataTableBase::Body::empty);
}
