#include "features/product/data/datasources/product_local_datasource.h"
#include "features/shop_server/data/sync/sync_engine.h"
#include "shop_fixture.h"
#include "support/test_env.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using shop_fixture::expectConverged;
using shop_fixture::Shop;
using shop_fixture::syncEveryTill;
using shop_fixture::Till;
using shop_server::SyncEngine;

namespace {

// The product's selling price becomes `price` through the product form's save.
void reprice(Till& till, const QString& product, double price) {
    ProductLocalDatasource products(till.shared());
    const auto listed = TestEnv::wait(products.getProducts());
    ASSERT_TRUE(listed.isSuccess());
    for (ProductModel model : listed.data()) {
        if (model.id != product) continue;
        model.sellingPrice = price;
        ASSERT_TRUE(TestEnv::wait(products.updateProduct(model, {})).isSuccess());
        return;
    }
    FAIL() << "no product " << product.toStdString();
}

}  // namespace

// Two offline tills change one product: one its name, the other its price. Each event names
// the columns it changed, so both changes stay on both tills whichever reaches the server
// first; saving a product unchanged sends nothing.
TEST(SyncMerge, ARenameOnOneTillAndANewPriceOnAnotherBothStay) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    syncEveryTill(shop, {&a, &b});

    const std::string renamed = a.rename("tea", "Green tea");
    reprice(b, QStringLiteral("tea"), 7.5);
    const auto changed = nlohmann::json::parse(
        a.text("SELECT json_extract(payload, '$.changed') FROM outbox_events WHERE event_id = '" + renamed + "'"));
    EXPECT_NE(std::find(changed.begin(), changed.end(), "name"), changed.end()) << changed.dump();
    EXPECT_EQ(std::find(changed.begin(), changed.end(), "selling_price"), changed.end()) << changed.dump();
    const long long events = a.scalar("SELECT count(*) FROM outbox_events");
    a.rename("tea", "Green tea");
    EXPECT_EQ(a.scalar("SELECT count(*) FROM outbox_events"), events + 1)
        << "a product's save may have changed its characteristics alone";
    syncEveryTill(shop, {&a, &b});

    for (Till* till : {&a, &b})
        EXPECT_EQ(till->text("SELECT name || ' ' || selling_price FROM products WHERE id = 'tea'"), "Green tea 7.5")
            << till->code;
    EXPECT_EQ(b.scalar("SELECT count(*) FROM sync_problems WHERE kind = 'field_conflict'"), 0);
    expectConverged(shop, {&a, &b});
}

// Both tills rename the same product while offline: every till keeps the name the server
// received last, and the till whose own name was kept lists the conflict.
TEST(SyncMerge, TheSameFieldChangedOnTwoTillsKeepsTheLaterInTheServersOrder) {
    Shop shop;
    Till a("till-a", "T1");
    Till b("till-b", "T2");
    syncEveryTill(shop, {&a, &b});

    a.rename("cake", "Cheese cake");
    const std::string later = b.rename("cake", "Carrot cake");
    auto server = shop.connect();
    SyncEngine tillA(a.runner(), a.applier());
    SyncEngine tillB(b.runner(), b.applier());
    tillA.syncOnce(*server);
    const SyncEngine::Pass pass = tillB.syncOnce(*server);
    tillA.syncOnce(*server);

    for (Till* till : {&a, &b})
        EXPECT_EQ(till->text("SELECT name FROM products WHERE id = 'cake'"), "Carrot cake") << till->code;
    ASSERT_FALSE(pass.notes.empty());
    EXPECT_EQ(pass.notes.front().kind, "field_conflict");
    EXPECT_EQ(pass.notes.front().subject, "Carrot cake");
    const auto detail = nlohmann::json::parse(pass.notes.front().detail);
    EXPECT_EQ(detail["entity"], "product");
    EXPECT_EQ(detail["fields"], nlohmann::json::array({"name"}));
    EXPECT_EQ(detail["kept"], later);
    expectConverged(shop, {&a, &b});
}
