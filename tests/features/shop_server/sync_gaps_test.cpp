#include "core/database/database_service.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/sale_history/data/datasources/sale_refund.h"
#include "features/shop_server/data/sync/sync_engine.h"
#include "shop_fixture.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

using shop_fixture::expectConverged;
using shop_fixture::Shop;
using shop_fixture::syncEveryTill;
using shop_fixture::Till;
using shop_server::SyncEngine;

namespace {

std::string onTill(Till& till, std::function<void(SQLite::Database&)> work) {
    try {
        TestEnv::wait(till.service().run(std::move(work)));
        return {};
    } catch (const std::exception& error) {
        return error.what();
    }
}

ProductModel productOf(Till& till, const QString& id, const QString& sku) {
    ProductModel product;
    product.id = id;
    product.name = id;
    product.sku = sku;
    product.categoryId = till.scalar("SELECT id FROM categories WHERE uid = 'shop-category'");
    product.unitId = till.scalar("SELECT id FROM units WHERE uid = 'shop-unit'");
    product.costPrice = 1;
    product.sellingPrice = 2;
    return product;
}

}  // namespace

// One sale refunded whole on both tills while they were apart: both refunds are kept (each
// put its units back, as each till took them back), and each till says that more was given
// back than was sold; the tills still end alike.
TEST(SyncGaps, ASaleRefundedOnTwoTillsAtOnceKeepsBothAndSaysSo) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    a.move("tea", "10");
    a.move("tea", "-4");
    syncEveryTill(shop, {&a, &b});
    const std::string sale = a.text("SELECT id FROM sales");
    ASSERT_EQ(b.text("SELECT id FROM sales"), sale);

    EXPECT_EQ(onTill(a, [sale](SQLite::Database& db) { SaleRefund::refund(db, sale); }), "");
    EXPECT_EQ(onTill(b, [sale](SQLite::Database& db) { SaleRefund::refund(db, sale); }), "");
    syncEveryTill(shop, {&a, &b});

    for (Till* till : {&a, &b}) {
        SCOPED_TRACE(till->code);
        EXPECT_EQ(till->text("SELECT status FROM sales"), "refunded");
        EXPECT_EQ(till->text("SELECT CAST(current_stock AS INTEGER) FROM products WHERE id = 'tea'"), "14");
        EXPECT_EQ(till->text("SELECT kind || ':' || json_extract(detail, '$.sale') FROM sync_problems"),
                  "refunded_beyond_sale:T1-000001");
        EXPECT_EQ(till->text("SELECT json_array_length(detail, '$.refunds') FROM sync_problems"), "2");
    }
    expectConverged(shop, {&a, &b}, 4);
}

// Part refunds of one sale on two tills at once that together stay within what was sold:
// both are kept on both tills and named as made at once, not as too much.
TEST(SyncGaps, PartRefundsOnTwoTillsWithinTheSaleAreBothKept) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    a.move("tea", "-4");
    syncEveryTill(shop, {&a, &b});
    const std::string sale = a.text("SELECT id FROM sales");
    const std::string line = a.text("SELECT id FROM sale_items");
    const auto giveBack = [sale, line](SQLite::Database& db) {
        SaleRefund::refundLines(db, sale, {{line, 1}}, "2026-12-17 11:00:00");
    };
    EXPECT_EQ(onTill(a, giveBack), "");
    EXPECT_EQ(onTill(b, giveBack), "");
    syncEveryTill(shop, {&a, &b});

    for (Till* till : {&a, &b}) {
        SCOPED_TRACE(till->code);
        EXPECT_EQ(till->text("SELECT group_concat(number, ',') FROM (SELECT number FROM sale_refunds ORDER BY number)"),
                  "T1-000001,T2-000001");
        EXPECT_EQ(till->text("SELECT CAST(current_stock AS INTEGER) FROM products WHERE id = 'tea'"), "-2");
        EXPECT_EQ(till->text("SELECT kind FROM sync_problems"), "refunds_at_once");
    }
}

// A product deleted on one till while another, apart, still sold it: the sale applies on the
// till that deleted it, the product comes back there with its stock, and the tills agree.
TEST(SyncGaps, AProductDeletedOnOneTillWhileSoldOnAnotherComesBackWithTheSale) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    Till c("till-c", "T3");
    ProductModel soap = productOf(a, QStringLiteral("soap"), QStringLiteral("SOAP"));
    soap.currentStock = 5;  // its opening stock, moved by the product's own event
    ASSERT_TRUE(TestEnv::wait(ProductLocalDatasource(a.shared()).addProduct(soap, {})).isSuccess());
    syncEveryTill(shop, {&a, &b, &c});
    ASSERT_EQ(c.text("SELECT CAST(current_stock AS INTEGER) FROM products WHERE id = 'soap'"), "5");

    ASSERT_TRUE(TestEnv::wait(ProductLocalDatasource(a.shared()).deleteProduct(QStringLiteral("soap"))).isSuccess())
        << "no sale names it on the till that deletes it";
    b.move("soap", "-2");
    auto server = shop.connect();
    // The delete reaches the third till before the sale does.
    SyncEngine(a.runner(), a.applier()).syncOnce(*server);
    SyncEngine(c.runner(), c.applier()).syncOnce(*server);
    ASSERT_EQ(c.scalar("SELECT count(*) FROM products WHERE id = 'soap'"), 0);
    syncEveryTill(shop, {&a, &b, &c});

    for (Till* till : {&a, &b, &c}) {
        SCOPED_TRACE(till->code);
        EXPECT_EQ(till->text("SELECT CAST(current_stock AS INTEGER) FROM products WHERE id = 'soap'"), "3");
        EXPECT_EQ(till->scalar("SELECT count(*) FROM sale_items WHERE product_id = 'soap'"), 1);
    }
    EXPECT_EQ(a.text("SELECT kind FROM sync_problems"), "product_back");
    expectConverged(shop, {&a, &b, &c});
}

// Two tills, apart, gave one SKU to two new products: the pull goes on, every till keeps the
// code on the same one of them (the id that sorts first) and clears it on the other, and says so.
TEST(SyncGaps, OneCodeGivenToTwoProductsNeverStopsThePull) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    ASSERT_TRUE(TestEnv::wait(ProductLocalDatasource(a.shared())
                                  .addProduct(productOf(a, QStringLiteral("zz-new"), QStringLiteral("NEW")), {}))
                    .isSuccess());
    ASSERT_TRUE(TestEnv::wait(ProductLocalDatasource(b.shared())
                                  .addProduct(productOf(b, QStringLiteral("aa-new"), QStringLiteral("NEW")), {}))
                    .isSuccess());
    a.move("zz-new", "-1");
    b.move("aa-new", "-1");
    syncEveryTill(shop, {&a, &b});

    for (Till* till : {&a, &b}) {
        SCOPED_TRACE(till->code);
        EXPECT_EQ(till->text("SELECT group_concat(id || '=' || COALESCE(sku, '-'), ',') FROM "
                             "(SELECT id, sku FROM products WHERE id LIKE '%-new' ORDER BY id)"),
                  "aa-new=NEW,zz-new=-");
        EXPECT_EQ(till->text("SELECT kind || ':' || subject FROM sync_problems"), "code_taken:zz-new");
        EXPECT_EQ(till->scalar("SELECT count(*) FROM sales"), 2);
    }
    expectConverged(shop, {&a, &b}, 4);
}
