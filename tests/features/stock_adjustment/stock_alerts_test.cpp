// A write that takes a product to or below its minimum stock says so, as the settings allow.
#include "adjustment_fixture.h"

#include "core/dependency_injection/service_locator.h"
#include "core/services/stock_alerts/stock_alerts.h"
#include "features/stock_adjustment/presentation/cubit/stock_adjustment_cubit.h"
#include "support/scoped_settings.h"
#include "support/test_env.h"

using namespace stock_adjustment;

namespace {

class StockAlertsTest : public AdjustmentFixture {
protected:
    void SetUp() override {
        serviceLocator().registerInstance<DatabaseService>(db.shared());
        StockAlerts::instance().setDesktopNotifier(
            [this](const QString& title, const QString& body) { desktop << title + QStringLiteral(" | ") + body; });
        connection = QObject::connect(&StockAlerts::instance(), &StockAlerts::reached,
                                      [this](const QString& message) { inApp << message; });
    }
    void TearDown() override {
        QObject::disconnect(connection);
        StockAlerts::instance().setDesktopNotifier(nullptr);
        serviceLocator().reset();
    }
    void allow(bool stockAlerts, bool lowStockAlerts, bool desktopNotifications) {
        EffectiveSettingsValues values = EffectiveSettings::current();
        values.enableStockAlerts = stockAlerts;
        values.lowStockAlerts = lowStockAlerts;
        values.desktopNotifications = desktopNotifications;
        EffectiveSettings::instance().set(values);
    }

    ScopedSettings scoped;
    QStringList inApp;
    QStringList desktop;
    QMetaObject::Connection connection;
};

TEST_F(StockAlertsTest, CompletingAnAdjustmentThatReachesTheMinimumAlerts) {
    allow(true, true, true);
    auto cubit = std::make_shared<StockAdjustmentCubit>(datasource);
    cubit->initialize();
    cubit->updateReason(AdjustmentReason::damaged);
    cubit->addProduct(line("x", 0));
    cubit->addProduct(line("y", 0));
    const auto& items = std::get<StockAdjustmentLoaded>(cubit->state()).adjustment.items;
    cubit->updateAdjustmentQty(items[0].id, -7);  // Cola 10 -> 3, its minimum
    cubit->updateAdjustmentQty(items[1].id, -1);  // Chips 2 -> 1, above its minimum of 0
    cubit->requestCompleteAdjustment();
    TestEnv::wait(cubit->completeAdjustment());
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !inApp.isEmpty(); }));
    EXPECT_EQ(inApp, QStringList{QStringLiteral("Low stock: Cola (3 left, minimum 3)")});
    EXPECT_EQ(desktop, QStringList{QStringLiteral("Ambrel: low stock | Low stock: Cola (3 left, minimum 3)")});
    cubit->close();
}

TEST_F(StockAlertsTest, OnlyTheWriteThatCrossesAlertsAndOnlyWhereTheSettingsAllow) {
    struct Case {
        const char* name;
        bool stockAlerts, lowStockAlerts, desktopNotifications;
        double stockAfter;  // Cola, minimum 3, as the write left it
        QList<double> deltas;
        bool inApp, desktop;
    };
    const Case cases[] = {
        {"reaches the minimum", true, true, true, 3, {-7}, true, true},
        {"goes below it", true, true, true, 0, {-10}, true, true},
        {"two lines of one write", true, true, true, 2, {-5, -3}, true, true},
        {"already below before", true, true, true, 2, {-1}, false, false},
        {"stays above", true, true, true, 4, {-6}, false, false},
        {"stock received", true, true, true, 3, {+1}, false, false},
        {"no desktop notifications", true, true, false, 3, {-7}, true, false},
        {"low-stock alerts off", true, false, true, 3, {-7}, false, false},
        {"stock alerts off", false, true, true, 3, {-7}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inApp.clear();
        desktop.clear();
        allow(c.stockAlerts, c.lowStockAlerts, c.desktopNotifications);
        db.exec("UPDATE products SET current_stock = " + std::to_string(c.stockAfter) + " WHERE id = 'x'");
        QList<StockAlerts::Change> changes;
        for (double delta : c.deltas) changes.append({QStringLiteral("x"), delta});
        TestEnv::wait(StockAlerts::instance().afterWrite(changes));
        EXPECT_EQ(inApp.size(), c.inApp ? 1 : 0);
        EXPECT_EQ(desktop.size(), c.desktop ? 1 : 0);
    }
}

}  // namespace
