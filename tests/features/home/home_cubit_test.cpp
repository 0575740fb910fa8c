#include "core/navigation/home_cubit.h"
#include "features/dashboard/data/models/low_stock_product.h"
#include "features/dashboard/data/models/recent_sale.h"
#include "features/dashboard/data/models/recent_stock_entry.h"
#include "features/dashboard/data/models/shortcut_records.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

TEST(HomeCubit, StartsOnTheDashboardAndNavigatesOnlyToAnotherIndex) {
    HomeCubit home;
    EXPECT_EQ(home.state().kind, HomeState::Kind::HomeInitial);
    EXPECT_EQ(home.state().index, 0);
    EXPECT_EQ(home.state().action, PageAction::none);

    QSignalSpy spy(&home, &CubitBase::stateChanged);
    home.navigate(0);
    EXPECT_EQ(spy.count(), 0);
    home.navigate(3);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(home.state().kind, HomeState::Kind::NavigateState);
    EXPECT_EQ(home.state().index, 3);
    // clearAction always emits, even with nothing pending.
    home.clearAction();
    home.clearAction();
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(home.state().index, 3);
}

TEST(HomeCubit, ShortcutsSelectTheirDestinationWithTheirAction) {
    struct Case {
        const char* name;
        std::function<void(HomeCubit&)> take;
        int index;
        PageAction action;
    };
    const Case cases[] = {
        {"openProductList", [](HomeCubit& h) { h.openProductList(); }, 1, PageAction::productList},
        {"openProductsForCreate", [](HomeCubit& h) { h.openProductsForCreate(); }, 1, PageAction::createProduct},
        {"openStockEntryForCreate", [](HomeCubit& h) { h.openStockEntryForCreate(); }, 4, PageAction::createStockEntry},
        {"openNewSale", [](HomeCubit& h) { h.openNewSale(); }, 5, PageAction::newSale},
        {"restock",
         [](HomeCubit& h) {
             h.restock(dashboard::toRestockProduct(LowStockProductRef{"p-1", "Tea", 1, 5}));
         },
         4, PageAction::restock},
        {"selectEntry", [](HomeCubit& h) { h.selectEntry(dashboard::toStockEntryModel(RecentStockEntryRef{})); }, 4,
         PageAction::selectStockEntry},
        {"selectSale", [](HomeCubit& h) { h.selectSale(dashboard::toSaleModel(RecentSaleRef{})); }, 6,
         PageAction::selectSale},
    };
    for (const Case& c : cases) {
        HomeCubit home;
        c.take(home);
        EXPECT_EQ(home.state().index, c.index) << c.name;
        EXPECT_EQ(home.state().action, c.action) << c.name;
        // Another destination drops the unperformed action and its record.
        home.navigate(c.index == 9 ? 10 : 9);
        EXPECT_EQ(home.state().action, PageAction::none) << c.name;
        EXPECT_FALSE(home.state().restockProduct || home.state().stockEntry || home.state().sale) << c.name;
    }
    // Even the same shortcut twice is delivered twice.
    HomeCubit home;
    QSignalSpy spy(&home, &CubitBase::stateChanged);
    home.openNewSale();
    home.openNewSale();
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(toString(PageAction::createProduct), QStringLiteral("PageAction.createProduct"));
    EXPECT_EQ(toString(PageAction::none), QStringLiteral("PageAction.none"));
}

TEST(HomeCubit, DashboardRecordsBecomeTheTargetScreensModels) {
    HomeCubit home;
    home.restock(dashboard::toRestockProduct(LowStockProductRef{"p-7", "Green tea", 2, 10}));
    ASSERT_TRUE(home.state().restockProduct.has_value());
    EXPECT_EQ(home.state().restockProduct->productId, QStringLiteral("p-7"));
    EXPECT_EQ(home.state().restockProduct->productName, QStringLiteral("Green tea"));
    EXPECT_FALSE(home.state().restockProduct->sku.has_value());

    RecentStockEntryRef entry;
    entry.stockEntryId = "se-1";
    entry.supplier = SupplierRef{QStringLiteral("s-1"), QStringLiteral("Nile Traders")};
    entry.totalCost = 99;
    entry.receiptDate = QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3));
    entry.lines = {
        RecentStockEntryLineRef{ProductRef{QStringLiteral("p-1"), "Tea", QStringLiteral("T-1")}, "l-1", 3, 2.5},
        RecentStockEntryLineRef{ProductRef{QStringLiteral("p-2"), "Sugar", std::nullopt}, "l-2", 4, 1.25}};
    home.selectEntry(dashboard::toStockEntryModel(entry));
    ASSERT_TRUE(home.state().stockEntry.has_value());
    EXPECT_FALSE(home.state().restockProduct.has_value());
    const StockEntryModel& model = *home.state().stockEntry;
    EXPECT_EQ(model.id, QStringLiteral("se-1"));
    EXPECT_EQ(model.supplier.companyName, QStringLiteral("Nile Traders"));
    EXPECT_EQ(model.receiptDate, entry.receiptDate);
    EXPECT_FALSE(model.note || model.status || model.createdAt || model.updatedAt);
    ASSERT_EQ(model.lines.size(), 2);
    EXPECT_EQ(model.lines[0].id, QStringLiteral("l-1"));
    EXPECT_EQ(model.lines[1].product.productName, QStringLiteral("Sugar"));
    EXPECT_EQ(model.lines[1].quantity, 4);
    EXPECT_DOUBLE_EQ(model.lines[1].costPrice, 1.25);
    EXPECT_FALSE(model.lines[0].unitId || model.lines[0].unitName || model.lines[0].symbol);
    EXPECT_DOUBLE_EQ(model.totalCost(), 12.5);

    RecentSaleRef sale;
    sale.saleId = "sale-9";
    sale.createdAt = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    sale.cashierName = "Admin";
    sale.totalAmount = 57.5;
    sale.status = SaleStatus::refunded;
    sale.paymentMethod = PaymentMethod::card;
    sale.subtotal = 50;
    sale.taxEnabled = true;
    sale.taxPercentage = 15;
    sale.taxAmount = 7.5;
    PosProduct tea;
    tea.productId = "p-1";
    tea.name = "Tea";
    sale.items = {RecentSaleItemRef{tea, 2, "si-2", 10}, RecentSaleItemRef{tea, 3, "si-1", 10}};
    home.selectSale(dashboard::toSaleModel(sale));
    ASSERT_TRUE(home.state().sale.has_value());
    const SaleModel& copied = *home.state().sale;
    EXPECT_EQ(copied.saleId, QStringLiteral("sale-9"));
    EXPECT_EQ(copied.createdAt, sale.createdAt);
    EXPECT_EQ(copied.status, SaleStatus::refunded);
    EXPECT_EQ(copied.paymentMethod, PaymentMethod::card);
    EXPECT_TRUE(copied.taxEnabled);
    EXPECT_DOUBLE_EQ(copied.taxAmount, 7.5);
    EXPECT_DOUBLE_EQ(copied.totalAmount, 57.5);
    EXPECT_FALSE(copied.note.has_value());
    ASSERT_EQ(copied.items.size(), 2);
    EXPECT_EQ(copied.items[0].saleItemId, QStringLiteral("si-2"));  // the dashboard's order
    EXPECT_EQ(copied.items[1].product.name, QStringLiteral("Tea"));
    EXPECT_EQ(copied.totalQuantity(), 5);

    home.clearAction();
    EXPECT_EQ(home.state().index, 6);
    EXPECT_FALSE(home.state().sale.has_value());
}
