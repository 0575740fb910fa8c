#include "core/database/consistency_check.h"
#include "core/state/effective_settings.h"
#include "core/sync/apply_event.h"
#include "core/sync/row_state.h"
#include "core/utils/sale_calculator.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/characteristics/data/datasources/characteristics_local_datasource_impl.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/pos/presentation/documents/sale_receipt.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/purchasing/data/datasources/purchase_order_datasource.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "features/sale_history/data/datasources/sale_refund.h"
#include "features/sale_history/presentation/widgets/sales_export.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/stock_adjustment/data/datasources/stock_adjustment_datasource.h"
#include "features/stock_adjustment_history/data/datasources/stock_adjustment_history_datasource.h"
#include "features/stock_receipts/data/datasources/stock_entry_datasource.h"
#include "features/suppliers/data/datasources/supplier_local_datasource.h"
#include "features/unit/data/datasources/unit_local_datasource.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <nlohmann/json.hpp>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The shop's rows as another till must hold them: every table by its global key, a
// category's or unit's integer key by its uid.
Json shopRows(TestDatabase& db) {
    return TestEnv::wait(db.service().run([](SQLite::Database& c) {
        static const std::vector<std::pair<const char*, const char*>> tables{
            {"categories", "uid"},
            {"units", "uid"},
            {"products", "id"},
            {"product_characteristic_values", "id"},
            {"product_characteristic_options", "id"},
            {"suppliers", "id"},
            {"characteristics", "id"},
            {"characteristic_options", "id"},
            {"category_characteristics", "characteristic_id, (SELECT uid FROM categories WHERE id = category_id)"},
            {"settings", "id"},
            {"sales", "id"},
            {"sale_items", "id"},
            {"sale_payments", "id"},
            {"sale_refunds", "id"},
            {"sale_refund_items", "id"},
            {"stock_entries", "id"},
            {"stock_entry_items", "id"},
            {"stock_adjustments", "id"},
            {"stock_adjustment_items", "id"},
            {"purchase_orders", "id"},
            {"purchase_order_lines", "id"},
        };
        Json rows;
        for (const auto& [table, key] : tables) {
            SQLite::Statement query(c, std::string("SELECT * FROM ") + table + " ORDER BY " + key);
            Json list = Json::array();
            while (query.executeStep()) {
                Json row = till_sync::RowState::of(c, query, table);
                // Each till notes when it last touched a product's row itself.
                if (std::string(table) == "products") row.erase("updated_at");
                list.push_back(std::move(row));
            }
            rows[table] = std::move(list);
        }
        return rows;
    }));
}

// This till's events in its order, as the server hands them out (its sequence standing in
// for the server's).
std::vector<till_sync::Event> eventsOf(TestDatabase& db, long long after = 0) {
    return TestEnv::wait(db.service().run([after](SQLite::Database& c) {
        std::vector<till_sync::Event> events;
        SQLite::Statement query(c, "SELECT event_id, till_id, till_seq, kind, payload, local_time FROM outbox_events "
                                   "WHERE till_seq > ? ORDER BY till_seq");
        query.bind(1, static_cast<int64_t>(after));
        while (query.executeStep()) {
            till_sync::Event event;
            event.eventId = query.getColumn(0).getString();
            event.tillId = query.getColumn(1).getString();
            event.tillSeq = query.getColumn(2).getInt64();
            event.serverSeq = event.tillSeq;
            event.kind = query.getColumn(3).getString();
            event.payload = query.getColumn(4).getString();
            event.localTime = query.getColumn(5).getString();
            events.push_back(std::move(event));
        }
        return events;
    }));
}

// Applies the events in one transaction; answers how many were new here.
int applyAll(TestDatabase& db, const std::vector<till_sync::Event>& events) {
    return TestEnv::wait(db.service().run([events](SQLite::Database& c) {
        SQLite::Transaction transaction(c);
        int applied = 0;
        for (const auto& event : events) applied += till_sync::applyEvent(c, event) ? 1 : 0;
        transaction.commit();
        return applied;
    }));
}

std::shared_ptr<const PosProduct> posProduct(const QString& id, double price, double cost) {
    PosProduct p;
    p.productId = id;
    p.name = id;
    p.sellingPrice = price;
    p.costPrice = cost;
    p.currentStock = 100;
    return std::make_shared<const PosProduct>(std::move(p));
}

CartModel cartOf(const QString& productId, int quantity, double price) {
    CartModel cart;
    cart.id = newCartId();
    cart.createdAt = QDateTime::currentDateTime();
    cart.items.push_back(CartItemModel{newCartId(), posProduct(productId, price, 1), QString(), double(quantity)});
    cart.totals = SaleCalculator::calculate({{price, double(quantity)}}, false, 0, false, 2);
    return cart;
}

StockEntryModel receiptOf(const QString& id, const QString& supplierId, const QString& productId, qint64 quantity) {
    StockEntryModel entry;
    entry.id = id;
    entry.supplier.id = supplierId;
    entry.receiptDate = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    StockEntryLineModel line;
    line.id = newCartId();
    line.product.productId = productId;
    line.quantity = quantity;
    line.costPrice = 1.25;
    entry.lines.append(line);
    return entry;
}

// Till A writes through the application's own data sources; till B applies A's events.
class TillEvents : public ::testing::Test {
protected:
    template <typename T>
    T done(QFuture<ApiResult<T>> future) {
        const auto result = TestEnv::wait(std::move(future));
        EXPECT_TRUE(result.isSuccess()) << result.error().message.toStdString();
        return result.isSuccess() ? result.data() : T{};
    }
    void onA(std::function<void(SQLite::Database&)> work) { TestEnv::wait(a.service().run(std::move(work))); }
    // B takes A's new events and then holds what A holds.
    void expectBFollows(const std::string& kind) {
        SCOPED_TRACE(kind);
        const auto events = eventsOf(a, sent);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().kind, kind);
        EXPECT_EQ(applyAll(b, events), static_cast<int>(events.size()));
        sent = events.back().tillSeq;
        EXPECT_EQ(shopRows(b).dump(1), shopRows(a).dump(1));
    }

    TestDatabase a;
    TestDatabase b;
    long long sent = 0;
};

}  // namespace

TEST_F(TillEvents, EveryKindOfWriteReachesAnotherTillAsTheSameRowsAndStock) {
    EffectiveSettingsValues allowing;
    allowing.allowNegativeStock = true;
    EffectiveSettings::instance().set(allowing);
    CategoryLocalDatasource categories(a.shared());
    UnitLocalDatasource units(a.shared());
    SupplierLocalDatasource suppliers(a.shared());
    ProductLocalDatasource products(a.shared());
    CharacteristicsLocalDatasourceImpl characteristics(a.shared());
    SettingsLocalDatasource settings(a.shared());
    PosDatasource pos(a.shared());
    StockEntryDatasource receipts(a.shared());
    stock_adjustment::StockAdjustmentDatasource adjustments(a.shared());
    purchasing::PurchaseOrderDatasource orders(a.shared());

    const qint64 drinks = done(categories.addCategory(QStringLiteral("Drinks")));
    expectBFollows("category.upsert");
    done(categories.updateCategory(drinks, QStringLiteral("Cold drinks")));
    expectBFollows("category.upsert");
    const qint64 spare = done(categories.addCategory(QStringLiteral("Spare")));
    done(categories.deleteCategory(spare));
    expectBFollows("category.delete");
    const qint64 piece = done(units.addUnit(QStringLiteral("Piece"), QStringLiteral("pc")));
    expectBFollows("unit.upsert");

    SupplierModel supplier;
    supplier.id = QStringLiteral("sup-1");
    supplier.companyName = QStringLiteral("Nile Foods");
    supplier.phone = QStringLiteral("0100");
    supplier.createdAt = supplier.updatedAt = QDateTime(QDate(2026, 11, 1), QTime(8, 0));
    done(suppliers.addSupplier(supplier));
    expectBFollows("supplier.upsert");
    supplier.address = QStringLiteral("Cairo");
    done(suppliers.updateSupplier(supplier));
    expectBFollows("supplier.upsert");

    CharacteristicDto colour;
    colour.id = QStringLiteral("char-colour");
    colour.name = QStringLiteral("Colour");
    colour.internalKey = QStringLiteral("colour");
    colour.dataType = QStringLiteral("select");
    colour.unitId = piece;
    colour.createdAt = colour.updatedAt = QStringLiteral("2026-11-01T08:00:00.000");
    TestEnv::wait(characteristics.saveCharacteristic(colour));
    expectBFollows("characteristic.upsert");
    CharacteristicOptionDto red{QStringLiteral("opt-red"), colour.id, QStringLiteral("Red"), 1, QStringLiteral("#f00")};
    TestEnv::wait(characteristics.saveCharacteristicOption(red));
    TestEnv::wait(characteristics.syncCharacteristicCategories(colour.id, {drinks}));
    expectBFollows("characteristic.upsert");

    ProductModel tea;
    tea.id = QStringLiteral("prod-tea");
    tea.name = QStringLiteral("Tea");
    tea.sku = QStringLiteral("TEA");
    tea.categoryId = drinks;
    tea.unitId = piece;
    tea.costPrice = 1;
    tea.sellingPrice = 3.5;
    tea.currentStock = 10;  // the opening stock moves with the product's first event
    done(products.addProduct(tea, {}));
    expectBFollows("product.upsert");

    TestEnv::wait(
        settings.saveSettings(Json{{"store_name", "Corner shop"}, {"tax_enabled", 1}, {"tax_percentage", 14}}));
    expectBFollows("settings.upsert");

    done(pos.completeSale(cartOf(tea.id, 4, 3.5), SalePayment{PaymentMethod::cash, {}}, QStringLiteral("Mona")));
    expectBFollows("sale.upsert");
    // The price changes afterwards; the sale keeps the price it was made at.
    tea.sellingPrice = 4;
    done(products.updateProduct(tea, {}));
    expectBFollows("product.upsert");

    const std::string firstSale = a.scalar("SELECT id FROM sales");
    const std::string line = a.scalar("SELECT id FROM sale_items");
    onA([firstSale, line](SQLite::Database& c) {
        SaleRefund::refundLines(c, firstSale, {{line, 1}}, "2026-12-01 10:00:00");
    });
    expectBFollows("refund.upsert");
    done(pos.completeSale(cartOf(tea.id, 2, 4), SalePayment{PaymentMethod::card, {}}, QStringLiteral("Mona")));
    const std::string second = a.scalar("SELECT id FROM sales WHERE id <> '" + firstSale + "'");
    onA([second](SQLite::Database& c) { SaleRefund::refund(c, second); });
    expectBFollows("refund.upsert");

    done(receipts.insertEntry(receiptOf(QStringLiteral("rec-1"), supplier.id, tea.id, 6)));
    expectBFollows("stock_receipt.upsert");
    done(receipts.updateEntry(receiptOf(QStringLiteral("rec-1"), supplier.id, tea.id, 9)));
    expectBFollows("stock_receipt.upsert");
    done(receipts.insertEntry(receiptOf(QStringLiteral("rec-2"), supplier.id, tea.id, 2)));
    done(receipts.deleteEntry(QStringLiteral("rec-2")));
    expectBFollows("stock_receipt.delete");

    const QString order =
        done(orders.createDrafts({purchasing::OrderInput{supplier.id, QStringLiteral("Soon"), {{tea.id, 5, 1.25}}}}))
            .value(0);
    expectBFollows("purchase_order.upsert");
    done(orders.updateDraft(order, purchasing::OrderInput{supplier.id, {}, {{tea.id, 8, 1.2}}}));
    expectBFollows("purchase_order.upsert");
    done(orders.markSent(order));
    expectBFollows("purchase_order.upsert");
    StockEntryModel forOrder = receiptOf(QStringLiteral("rec-3"), supplier.id, tea.id, 3);
    forOrder.purchaseOrderId = order;
    done(receipts.insertEntry(forOrder));
    expectBFollows("stock_receipt.upsert");
    done(orders.cancel(order));
    expectBFollows("purchase_order.upsert");
    EXPECT_EQ(b.scalar("SELECT number || ' ' || status FROM purchase_orders"), "T1-000001 cancelled");

    auto adjustment = stock_adjustment::StockAdjustmentModel::draft();
    adjustment.status = stock_adjustment::AdjustmentStatus::completed;
    adjustment.reason = stock_adjustment::AdjustmentReason::damaged;
    stock_adjustment::StockAdjustmentItemModel broken;
    broken.id = newCartId();
    broken.productId = tea.id;
    broken.currentStock = 15;
    broken.costPrice = 1.25;
    broken.adjustmentQuantity = -3;
    adjustment.items.append(broken);
    const auto adjusted = TestEnv::wait(adjustments.insertStockAdjustment(adjustment));
    ASSERT_TRUE(adjusted.isSuccess());
    expectBFollows("adjustment.upsert");

    TestEnv::wait(characteristics.deleteCharacteristic(colour.id));
    expectBFollows("characteristic.archive");
    done(suppliers.deleteSupplier(QStringLiteral("sup-unused")));  // nothing deleted: no event

    // 10 opening − 4 sold + 1 refunded − 2 sold + 2 refunded + 9 and 3 received − 3 damaged.
    EXPECT_EQ(b.scalar("SELECT current_stock FROM products"), "16.0");
    EXPECT_EQ(b.scalar("SELECT selling_price FROM sale_items WHERE sale_id = '" + firstSale + "'"), "3.5");
    EXPECT_EQ(b.scalar("SELECT group_concat(number, ' ') FROM (SELECT number FROM sales ORDER BY number)"),
              "T1-000001 T1-000002");

    // The same events again change nothing; the kept totals agree with the rows.
    const Json before = shopRows(b);
    EXPECT_EQ(applyAll(b, eventsOf(a)), 0);
    EXPECT_EQ(shopRows(b), before);
    EXPECT_EQ(b.scalar("SELECT COUNT(*) FROM applied_events"), a.scalar("SELECT COUNT(*) FROM outbox_events"));
    const QStringList findings =
        TestEnv::wait(b.service().run([](SQLite::Database& c) { return ConsistencyCheck::findings(c); }));
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
    // A's own events are never applied to A.
    EXPECT_EQ(applyAll(a, eventsOf(a)), 0);
}

// A checkout that fails part-way stores no sale, no event and gives no number.
TEST_F(TillEvents, AFailedCheckoutLeavesNeitherSaleNorEvent) {
    a.exec("INSERT INTO categories (id, name) VALUES (1, 'c'); INSERT INTO units (id, name, symbol) VALUES (1, 'u', "
           "'u'); INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price, current_stock) "
           "VALUES ('p', 'P', 1, 1, 1, 2, 5)");
    PosDatasource pos(a.shared());
    CartModel broken = cartOf(QStringLiteral("p"), 1, 2);
    broken.items.push_back(CartItemModel{newCartId(), posProduct(QStringLiteral("missing"), 2, 1), QString(), 1});
    broken.totals = SaleCalculator::calculate({{2, 1}, {2, 1}}, false, 0, false, 2);
    EXPECT_TRUE(TestEnv::wait(pos.completeSale(broken, SalePayment{PaymentMethod::card, {}})).isFailure());
    EXPECT_EQ(a.count("sales"), 0);
    EXPECT_EQ(a.count("outbox_events"), 0);
    EXPECT_EQ(a.scalar("SELECT current_stock FROM products"), "5.0");
    ASSERT_TRUE(TestEnv::wait(pos.completeSale(cartOf(QStringLiteral("p"), 1, 2), SalePayment{PaymentMethod::card, {}}))
                    .isSuccess());
    EXPECT_EQ(a.scalar("SELECT number FROM sales"), "T1-000001");
    EXPECT_EQ(a.scalar("SELECT kind || ' ' || json_extract(payload, '$.movements') FROM outbox_events"),
              R"(sale.upsert [{"product":"p","delta":"-1"}])");
}

// One applier keeps its statements for a whole batch: an event it could not apply (a line
// its table refuses after the sale's row went in) leaves nothing behind once rolled back to
// its savepoint and spoils none of the statements the next events reuse; a column a schema
// change added is written by the events that come after it.
TEST_F(TillEvents, OneApplierGoesOnAfterAFailedEventAndAfterASchemaChange) {
    const char* catalogue =
        "INSERT INTO categories (id, name, uid, created_at) VALUES (1, 'c', 'cat-c', '2026-12-01 08:00:00'); "
        "INSERT INTO units (id, name, symbol, uid) VALUES (1, 'u', 'u', 'unit-u'); INSERT INTO products (id, name, "
        "category_id, unit_id, cost_price, selling_price, current_stock, created_at) VALUES ('p', 'P', 1, 1, 1, 2, 50, "
        "'2026-12-01 08:00:00'), ('q', 'Q', 1, 1, 1, 3, 50, '2026-12-01 08:00:00')";
    a.exec(catalogue);
    b.exec(catalogue);
    PosDatasource pos(a.shared());
    for (int quantity : {1, 2, 3}) {
        done(pos.completeSale(cartOf(QStringLiteral("p"), quantity, 2), SalePayment{PaymentMethod::cash, {}}));
        done(pos.completeSale(cartOf(QStringLiteral("q"), quantity, 3), SalePayment{PaymentMethod::card, {}}));
    }
    const auto events = eventsOf(a);
    ASSERT_EQ(events.size(), 6u);

    // The first sale again under new ids, its line refused by sale_items' checks.
    Json bad = Json::parse(events[0].payload);
    bad["state"]["sale"]["id"] = "sale-bad";
    for (Json& row : bad["state"]["items"]) {
        row["id"] = "line-bad";
        row["sale_id"] = "sale-bad";
        row["quantity"] = "-1";
    }
    for (Json& row : bad["state"]["payments"]) {
        row["id"] = "pay-bad";
        row["sale_id"] = "sale-bad";
    }
    till_sync::Event refused = events[0];
    refused.eventId = "event-bad";
    refused.payload = bad.dump();

    const int applied = TestEnv::wait(b.service().run([&](SQLite::Database& c) {
        SQLite::Transaction transaction(c);
        till_sync::Applier applier(c);
        int count = 0;
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (i == 2) {
                c.exec("SAVEPOINT one_event");
                EXPECT_THROW(applier.apply(refused), SQLite::Exception);
                c.exec("ROLLBACK TO one_event; RELEASE one_event");
            }
            count += applier.apply(events[i]) ? 1 : 0;
        }
        transaction.commit();
        return count;
    }));
    EXPECT_EQ(applied, 6);
    EXPECT_EQ(b.count("sales"), 6);
    EXPECT_EQ(b.scalar("SELECT count(*) FROM applied_events WHERE event_id = 'event-bad'"), "0");
    EXPECT_EQ(shopRows(b).dump(1), shopRows(a).dump(1));

    // A later product event names a column this file gained while the applier was kept.
    Json product;
    product["entity"] = "product";
    product["op"] = "upsert";
    product["uid"] = "p";
    product["state"] = Json{{"values", Json::array()}, {"options", Json::array()}};
    product["movements"] = Json::array();
    const std::string shelf = TestEnv::wait(b.service().run([&product](SQLite::Database& c) {
        SQLite::Transaction transaction(c);
        till_sync::Applier applier(c);
        product["state"]["product"] = till_sync::RowState::one(c, "products", "id", "p");
        product["state"]["product"]["name"] = "P renamed";
        EXPECT_TRUE(applier.apply({"event-rename", 10, "till-a", 10, "product.upsert", product.dump(), "2026-12-01"}));
        c.exec("ALTER TABLE products ADD COLUMN shelf TEXT");
        product["state"]["product"]["shelf"] = "top";
        EXPECT_TRUE(applier.apply({"event-shelf", 11, "till-a", 11, "product.upsert", product.dump(), "2026-12-01"}));
        transaction.commit();
        return c.execAndGet("SELECT name || ' ' || shelf FROM products WHERE id = 'p'").getString();
    }));
    EXPECT_EQ(shelf, "P renamed top");
}

// The numbers the till gives are what the history, the receipt, the lists and the exports
// show; a row stored without one shows its id as before.
TEST_F(TillEvents, TheTillsNumbersAreWhatTheHistoryReceiptsListsAndExportsShow) {
    a.exec(
        "UPDATE till SET till_code = 'T2'; INSERT INTO categories (id, name) VALUES (1, 'c');"
        "INSERT INTO units (id, name, symbol) VALUES (1, 'u', 'u'); INSERT INTO suppliers (id, company_name) VALUES "
        "('s', 'S'); INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, "
        "current_stock) VALUES ('p', 'P', 'P-1', 1, 1, 1, 2, 50);"
        "INSERT INTO sales (id, subtotal, total_amount, created_at) VALUES ('old-sale', 1, 1, '2020-01-01 10:00:00');"
        "INSERT INTO sale_items (id, sale_id, product_id, quantity, selling_price, total) VALUES "
        "('old-line', 'old-sale', 'p', 1, 1, 1)");
    PosDatasource pos(a.shared());
    EXPECT_EQ(done(pos.completeSale(cartOf(QStringLiteral("p"), 1, 2), SalePayment{PaymentMethod::card, {}})),
              QStringLiteral("T2-000001"));

    SaleHistoryDatasource history(a.shared());
    const auto page = done(history.getSalesPage(sale_history::SalesPageQuery{}, false));
    ASSERT_EQ(page.sales.size(), 2);
    const SaleModel& sale = page.sales.front();
    const SaleModel& old = page.sales.back();
    EXPECT_EQ(sale.number, QStringLiteral("T2-000001"));
    EXPECT_EQ(old.number, QString());
    EXPECT_EQ(sale_history::SalesExport::saleRow(sale, QStringLiteral("EGP")).front(), QStringLiteral("T2-000001"));
    EXPECT_EQ(sale_history::SalesExport::printRow(sale).front(), QStringLiteral("T2-000001"));
    EXPECT_EQ(sale_history::SalesExport::saleRow(old, QStringLiteral("EGP")).front(), QStringLiteral("OLDSALE"));
    EXPECT_EQ(sale_history::SalesExport::printRow(old).front(), QStringLiteral("OLDSALE"));
    pos::ReceiptSale receipt;
    receipt.id = sale.saleId;
    receipt.number = sale.number;
    EXPECT_EQ(pos::receiptOf(receipt, pos::ReceiptSetup{}).invoiceNumber, QStringLiteral("T2-000001"));

    StockEntryDatasource receipts(a.shared());
    done(receipts.insertEntry(receiptOf(QStringLiteral("rec"), QStringLiteral("s"), QStringLiteral("p"), 3)));
    const auto entries = done(receipts.getEntries());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.front().shownNumber(), QStringLiteral("T2-000001"));

    auto adjustment = stock_adjustment::StockAdjustmentModel::draft();
    adjustment.status = stock_adjustment::AdjustmentStatus::completed;
    adjustment.reason = stock_adjustment::AdjustmentReason::damaged;
    stock_adjustment::StockAdjustmentItemModel line;
    line.id = newCartId();
    line.productId = QStringLiteral("p");
    line.currentStock = 52;
    line.adjustmentQuantity = -1;
    adjustment.items.append(line);
    stock_adjustment::StockAdjustmentDatasource adjustments(a.shared());
    ASSERT_TRUE(TestEnv::wait(adjustments.insertStockAdjustment(adjustment)).isSuccess());
    stock_adjustment_history::StockAdjustmentHistoryDatasource list(a.shared());
    const auto stored = done(list.getAdjustments());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front().shownNumber(), QStringLiteral("T2-000001"));
}
