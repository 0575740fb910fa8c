#include "sales_fixture.h"

#include "support/test_env.h"

namespace {

class SaleHistoryData : public SalesFixture {
protected:
    // The first page of every sale, newest first, with its count.
    ApiResult<sale_history::SalesPageModel> page() {
        return TestEnv::wait(datasource->getSalesPage(sale_history::SalesPageQuery{}, true));
    }
    ApiResult<QList<SaleModel>> load() {
        auto result = page();
        if (result.isFailure()) return result.template castFailure<QList<SaleModel>>();
        return Success<QList<SaleModel>>{result.data().sales};
    }
};

TEST_F(SaleHistoryData, GroupsLinesUnderTheirSaleNewestFirst) {
    EXPECT_TRUE(load().isSuccess());
    EXPECT_TRUE(load().data().isEmpty());

    addProduct("p2", "Salted crisps", 3.5, 2);
    addSale("old", "2026-01-02 09:00:00", 10, {{"p1", 1, 4}, {"p2", 2, 3}, {"p1", 3, 1}});
    addSale("new", "2026-03-01 12:30:00", 5, {{"p2", 1, 5}});
    addSale("twin", "2026-01-02 09:00:00", 7, {{"p1", 1, 7}});
    addSale("bare", "2026-04-01 10:00:00", 9, {});  // no lines: not listed

    const auto result = load();
    ASSERT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    const QList<SaleModel>& sales = result.data();
    ASSERT_EQ(sales.size(), 3);
    EXPECT_EQ(page().data().totalSales, 3);
    EXPECT_EQ(sales[0].saleId, "new");
    // At one time, the later stored first.
    EXPECT_EQ(QStringList({sales[1].saleId, sales[2].saleId}), QStringList({"twin", "old"}));
    const SaleModel& old = sales[1].saleId == "old" ? sales[1] : sales[2];
    ASSERT_EQ(old.items.size(), 3);
    EXPECT_EQ(old.totalQuantity(), 6);
    EXPECT_EQ(old.cashierName, "Mona");
    EXPECT_DOUBLE_EQ(old.totalAmount, 10);
    EXPECT_EQ(old.createdAt, QDateTime(QDate(2026, 1, 2), QTime(9, 0)));
    EXPECT_EQ(sales[0].items[0].product.name, "Salted crisps");
    EXPECT_DOUBLE_EQ(sales[0].items[0].product.sellingPrice, 3.5);
    EXPECT_DOUBLE_EQ(sales[0].items[0].sellingPrice, 5);
}

TEST_F(SaleHistoryData, ALineOfADeletedProductReadsAsDeletedProduct) {
    addProduct("gone", "Old stock", 4, 3);
    addSale("s1", "2026-01-02 09:00:00", 4, {{"gone", 1, 4}});
    db.exec("PRAGMA foreign_keys = OFF");
    db.exec("DELETE FROM products WHERE id = 'gone'");
    db.exec("PRAGMA foreign_keys = ON");

    const auto result = load();
    ASSERT_TRUE(result.isSuccess());
    ASSERT_EQ(result.data().size(), 1);
    const PosProduct& product = result.data()[0].items[0].product;
    EXPECT_EQ(product.name, "Deleted product");
    EXPECT_DOUBLE_EQ(product.sellingPrice, 0);
    EXPECT_EQ(product.categoryName, "General");
}

TEST_F(SaleHistoryData, PaymentMethodsReadByNameAndOtherwiseAsCash) {
    addSale("a", "2026-01-01 09:00:00", 1, {{"p1", 1, 1}}, "'CARD'");
    addSale("b", "2026-01-02 09:00:00", 1, {{"p1", 1, 1}}, "'bank'");
    addSale("c", "2026-01-03 09:00:00", 1, {{"p1", 1, 1}}, "NULL");
    addSale("d", "2026-01-04 09:00:00", 1, {{"p1", 1, 1}}, "'Mixed'");
    const auto result = load();
    ASSERT_TRUE(result.isSuccess());
    QMap<QString, PaymentMethod> methods;
    for (const SaleModel& sale : result.data()) methods[sale.saleId] = sale.paymentMethod;
    EXPECT_EQ(methods["a"], PaymentMethod::card);
    EXPECT_EQ(methods["b"], PaymentMethod::cash);
    EXPECT_EQ(methods["c"], PaymentMethod::cash);
    EXPECT_EQ(methods["d"], PaymentMethod::mixed);
}

TEST_F(SaleHistoryData, AnUnreadableRowFailsItsPageWithItsText) {
    addSale("good", "2026-01-02 09:00:00", 4);
    addSale("bad", "yesterday-ish", 4);
    const auto result = load();
    ASSERT_TRUE(result.isFailure());
    EXPECT_TRUE(result.error().message.contains("created_at")) << result.error().message.toStdString();
    EXPECT_FALSE(result.error().retryable);
}

// Figures asked for after a page and stopped before their turn fail, so no caller can take
// them for the figures of newer filters.
TEST_F(SaleHistoryData, FiguresAfterThePageStopWhenAskedTo) {
    addSale("s1", "2026-03-01 12:30:00", 5);
    addSale("s2", "2026-03-02 12:30:00", 7);
    sale_history::SalesPageQuery query;
    query.searchQuery = QStringLiteral("s");
    auto stop = std::make_shared<std::atomic<bool>>(false);
    const auto figures = TestEnv::wait(datasource->getSalesFigures(query, stop));
    ASSERT_TRUE(figures.isSuccess()) << figures.error().message.toStdString();
    EXPECT_EQ(figures.data().totalSales, 2);
    EXPECT_EQ(figures.data().summary.totalRevenue, 12);
    stop->store(true);
    EXPECT_TRUE(TestEnv::wait(datasource->getSalesFigures(query, stop)).isFailure());
}

}  // namespace
