// F9 at the counter: the refund of the sale completed last, as the sales history gives it.
#include "features/pos/presentation/pos_screen_fixture.h"

#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/navigation/sale_refund_requests.h"
#include "features/pos/presentation/dialogs/payment_dialogs.h"
#include "features/pos/presentation/widgets/pos_search_bar.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "features/sale_history/presentation/dialogs/sale_refund_dialog.h"
#include "features/sale_history/presentation/widgets/counter_refund.h"
#include "support/test_admin_lock.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>

namespace {

class CounterRefundTest : public PosScreenFixture {
protected:
    void SetUp() override {
        PosScreenFixture::SetUp();
        serviceLocator().reset();
        lock.install();
        auto history = std::make_shared<SaleHistoryDatasource>(database.shared());
        SaleRefundRequests::setOpener([history](QWidget* parent, QString saleId) {
            return sale_history::refundFromCounter(parent, history, std::move(saleId));
        });
    }
    void TearDown() override {
        PosScreenFixture::TearDown();
        SaleRefundRequests::setOpener({});
        serviceLocator().reset();
    }
    void pressInSearch(Qt::Key key) {
        window->activateWindow();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
        screen->focusSearch();
        QTest::keyClick(screen->searchBar()->field(), key);
        TestEnv::flushEvents();
    }
    static sale_history::SaleRefundDialog* refundDialog() {
        sale_history::SaleRefundDialog* found = nullptr;
        TestEnv::waitUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                for (auto* d : top->findChildren<sale_history::SaleRefundDialog*>())
                    if (d->isVisible()) found = d;
            return found != nullptr;
        });
        return found;
    }

    TestAdminLock lock;
};

}  // namespace

TEST_F(CounterRefundTest, F9RefundsALineOfTheLastSale) {
    insertProduct("j", "Juice", 50, 10, 19, "J-1");
    openPage();
    // Nothing sold yet at this counter: F9 says where older sales are refunded.
    pressInSearch(Qt::Key_F9);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return snackText() == trKey("pos.keys.noSaleToRefund"); }))
        << snackText().toStdString() << " / " << trKey("pos.keys.noSaleToRefund").toStdString();

    QTest::keyClicks(screen->searchBar()->field(), QStringLiteral("3*J-1"));
    QTest::keyClick(screen->searchBar()->field(), Qt::Key_Return);
    ASSERT_TRUE(cartUnits(3));
    pressInSearch(Qt::Key_F3);
    pressInSearch(Qt::Key_F12);
    pos::CompleteSaleDialog* confirm = nullptr;
    ASSERT_TRUE(TestEnv::waitUntil([&] {
        for (auto* d : window->findChildren<pos::CompleteSaleDialog*>())
            if (d->isVisible()) confirm = d;
        return confirm != nullptr;
    }));
    confirm->confirmButton()->click();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("sales") == 1; }));
    EXPECT_EQ(database.scalar("SELECT current_stock FROM products WHERE id = 'j'"), "47.0");

    pressInSearch(Qt::Key_F9);
    sale_history::SaleRefundDialog* refund = refundDialog();
    ASSERT_TRUE(refund);
    ASSERT_EQ(refund->quantityBoxes().size(), 1);
    refund->quantityBoxes().first()->setValue(1);
    refund->confirmButton()->click();
    ASSERT_TRUE(TestAdminLock::answer(true));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return database.count("sale_refund_items") == 1; }));
    // One of three units back: 3 × 19 sold, 19 given back.
    EXPECT_EQ(database.scalar("SELECT quantity || ' ' || total FROM sale_refund_items"), "1.0 19.0");
    EXPECT_EQ(database.scalar("SELECT current_stock FROM products WHERE id = 'j'"), "48.0");
    EXPECT_EQ(database.scalar("SELECT status FROM sales"), "completed");
}
