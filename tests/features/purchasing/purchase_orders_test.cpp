#include "features/purchasing/data/datasources/purchase_order_datasource.h"
#include "features/purchasing/data/datasources/reorder_datasource.h"
#include "features/purchasing/domain/rules/order_drafts.h"
#include "features/stock_receipts/data/datasources/stock_entry_datasource.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace purchasing;

namespace {

const char* const kShop =
    "INSERT INTO categories (id, name) VALUES (1, 'C'); INSERT INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc');"
    "INSERT INTO suppliers (id, company_name) VALUES ('nile', 'Nile Foods'), ('delta', 'Delta Trading');"
    "INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price, min_stock, current_stock) "
    "VALUES ('tea', 'Tea', 'TEA', 1, 1, 2, 5, 10, 3), ('rice', 'Rice', 'RICE', 1, 1, 6, 9, 5, 1), "
    "('oil', 'Oil', 'OIL', 1, 1, 1, 3, 4, 0);";

struct Line {
    const char* product;
    qint64 quantity;
    double cost;
};

StockEntryModel receiptOf(const QString& id, std::vector<Line> lines, std::optional<QString> order) {
    StockEntryModel entry;
    entry.id = id;
    entry.supplier = SupplierRef{QStringLiteral("nile"), QStringLiteral("Nile Foods")};
    entry.receiptDate = QDateTime(QDate(2026, 12, 2), QTime(10, 0));
    entry.createdAt = entry.updatedAt = entry.receiptDate;
    entry.purchaseOrderId = std::move(order);
    int n = 0;
    for (const Line& line : lines) {
        StockEntryLineModel row;
        row.id = id + QStringLiteral("-") + QString::number(++n);
        row.product = ProductRef{QString::fromLatin1(line.product), QString::fromLatin1(line.product), std::nullopt};
        row.quantity = line.quantity;
        row.costPrice = line.cost;
        entry.lines.append(row);
    }
    return entry;
}

template <typename T>
T done(QFuture<ApiResult<T>> future) {
    const auto result = TestEnv::wait(std::move(future));
    EXPECT_TRUE(result.isSuccess()) << result.error().message.toStdString();
    return result.isSuccess() ? result.data() : T{};
}

QString refusal(QFuture<ApiResult<bool>> future) {
    const auto result = TestEnv::wait(std::move(future));
    return result.isFailure() ? result.error().message : QStringLiteral("written");
}

// "product ordered/received/open" per line.
QStringList progressOf(const PurchaseOrder& order) {
    QStringList lines;
    for (const PurchaseOrderLine& line : order.lines)
        lines
            << QStringLiteral("%1 %2/%3/%4").arg(line.productId).arg(line.quantity).arg(line.received).arg(line.open());
    return lines;
}

// What a receipt leaves in the shop, whoever entered it: stock, costs, the receipts' lines
// and the kept figures of stock movements.
std::string stockOf(TestDatabase& db) {
    return db.scalar("SELECT group_concat(id || ':' || current_stock || '@' || cost_price, ' ') FROM "
                     "(SELECT * FROM products ORDER BY id)") +
           " | " +
           db.scalar("SELECT group_concat(stock_entry_id || ':' || product_id || 'x' || quantity || '@' || cost_price, "
                     "' ') FROM (SELECT * FROM stock_entry_items ORDER BY stock_entry_id, product_id)") +
           " | " +
           db.scalar(
               "SELECT group_concat(product_id || ':' || kind || '=' || quantity, ' ') FROM (SELECT product_id, kind, "
               "SUM(quantity) AS quantity FROM product_day_movements GROUP BY product_id, kind "
               "ORDER BY product_id, kind)");
}

}  // namespace

// An order received in two parts: the receipts hold what came, the order what is still open,
// and stock and costs end as the same receipts entered by hand leave them. Changing or
// deleting a receipt moves what the order shows as received with it.
TEST(PurchaseOrders, ReceivedInTwoPartsLikeReceiptsEnteredByHand) {
    TestDatabase ordered;
    TestDatabase byHand;
    ordered.exec(kShop);
    byHand.exec(kShop);
    PurchaseOrderDatasource orders(ordered.shared());
    StockEntryDatasource receipts(ordered.shared());
    StockEntryDatasource handReceipts(byHand.shared());

    const QStringList ids = done(orders.createDrafts({OrderInput{
        QStringLiteral("nile"),
        QStringLiteral("Before Friday"),
        {{QStringLiteral("tea"), 10, 2.5}, {QStringLiteral("rice"), 4, 7}, {QStringLiteral("oil"), 6, 1}}}}));
    ASSERT_EQ(ids.size(), 1);
    const QString id = ids.first();
    ASSERT_TRUE(done(orders.markSent(id)));
    EXPECT_EQ(done(orders.order(id)).stage(), OrderStage::sent);

    const StockEntryModel first = receiptOf(QStringLiteral("r1"), {{"tea", 6, 2.5}, {"rice", 4, 7.5}}, id);
    const StockEntryModel second = receiptOf(QStringLiteral("r2"), {{"tea", 4, 2.6}, {"oil", 5, 1}}, id);
    for (const StockEntryModel& receipt : {first, second}) {
        ASSERT_TRUE(done(receipts.insertEntry(receipt)));
        StockEntryModel plain = receipt;
        plain.purchaseOrderId.reset();
        ASSERT_TRUE(done(handReceipts.insertEntry(plain)));
        if (receipt.id == first.id) {
            const PurchaseOrder part = done(orders.order(id));
            EXPECT_EQ(progressOf(part), (QStringList{"tea 10/6/4", "rice 4/4/0", "oil 6/0/6"}));
            EXPECT_EQ(part.stage(), OrderStage::partlyReceived);
        }
    }
    PurchaseOrder after = done(orders.order(id));
    EXPECT_EQ(progressOf(after), (QStringList{"tea 10/10/0", "rice 4/4/0", "oil 6/5/1"}));
    EXPECT_EQ(after.stage(), OrderStage::partlyReceived);
    EXPECT_EQ(after.receipts, 2);
    EXPECT_EQ(after.openUnits(), 1);
    EXPECT_EQ(stockOf(ordered), stockOf(byHand));
    EXPECT_EQ(ordered.scalar("SELECT group_concat(id || ':' || current_stock || '@' || cost_price, ' ') FROM "
                             "(SELECT * FROM products ORDER BY id)"),
              "oil:5.0@1.0 rice:5.0@7.5 tea:13.0@2.6");
    EXPECT_EQ(ordered.scalar("SELECT group_concat(IFNULL(purchase_order_id, '-'), ' ') FROM stock_entries"),
              (id + QStringLiteral(" ") + id).toStdString());

    // The second receipt changed to the whole rest, then the first one deleted.
    StockEntryModel whole = receiptOf(QStringLiteral("r2"), {{"tea", 4, 2.6}, {"oil", 6, 1}}, std::nullopt);
    ASSERT_TRUE(done(receipts.updateEntry(whole)));
    EXPECT_EQ(done(orders.order(id)).stage(), OrderStage::received);
    EXPECT_EQ(ordered.scalar("SELECT purchase_order_id FROM stock_entries WHERE id = 'r2'"), id.toStdString());
    ASSERT_TRUE(done(receipts.deleteEntry(QStringLiteral("r1"))));
    after = done(orders.order(id));
    EXPECT_EQ(progressOf(after), (QStringList{"tea 10/4/6", "rice 4/0/4", "oil 6/6/0"}));
    EXPECT_EQ(after.stage(), OrderStage::partlyReceived);
}

// Drafts from the suggestions, one per supplier; each order gets this till's next number and
// each write its event; only a draft changes, and the list filters.
TEST(PurchaseOrders, DraftsFromTheSuggestionsAreNumberedChangedOnlyAsDraftsAndFiltered) {
    TestDatabase db;
    db.exec(
        std::string(kShop) +
        "INSERT INTO stock_entries (id, supplier_id, receipt_date) VALUES ('old1', 'nile', '2026-01-01 10:00:00'), "
        "('old2', 'delta', '2026-01-02 10:00:00');"
        "INSERT INTO stock_entry_items (id, stock_entry_id, product_id, quantity, cost_price, total) VALUES "
        "('o1', 'old1', 'tea', 1, 2.25, 2.25), ('o2', 'old1', 'rice', 1, 6.5, 6.5), ('o3', 'old2', 'oil', 1, 0.8, 0.8)");
    ReorderDatasource reorder(db.shared());
    const QList<ReorderSuggestion> suggestions =
        done(reorder.suggestions(30, 14, QDateTime(QDate(2026, 12, 1), QTime(12, 0))));
    ASSERT_EQ(suggestions.size(), 3);
    PurchaseOrderDatasource orders(db.shared());
    const QStringList ids = done(orders.createDrafts(draftsFrom(suggestions)));
    ASSERT_EQ(ids.size(), 2);
    QList<PurchaseOrder> all = done(orders.orders({}));
    ASSERT_EQ(all.size(), 2);
    QStringList listed;
    for (const PurchaseOrder& order : all) {
        QStringList lines;
        for (const PurchaseOrderLine& line : order.lines)
            lines << QStringLiteral("%1x%2@%3").arg(line.productId).arg(line.quantity).arg(line.expectedCost);
        listed << order.number + QLatin1Char(' ') + order.supplierName + QLatin1Char(' ') +
                      lines.join(QLatin1Char(','));
    }
    listed.sort();
    // To their minimums (nothing sold): the last receipts' suppliers and costs.
    EXPECT_EQ(listed, (QStringList{"T1-000001 Delta Trading oilx4@0.8", "T1-000002 Nile Foods ricex4@6.5,teax7@2.25"}));

    const QString nile = all.first().supplierId == QStringLiteral("nile") ? all.first().id : all.last().id;
    const QString delta = nile == all.first().id ? all.last().id : all.first().id;
    ASSERT_TRUE(done(orders.updateDraft(
        nile,
        OrderInput{QStringLiteral("nile"), {}, {{QStringLiteral("tea"), 12, 2.25}, {QStringLiteral("tea"), 3, 9}}})));
    EXPECT_EQ(progressOf(done(orders.order(nile))), (QStringList{"tea 15/0/15"}));
    ASSERT_TRUE(done(orders.markSent(nile)));
    EXPECT_EQ(
        refusal(orders.updateDraft(nile, OrderInput{QStringLiteral("nile"), {}, {{QStringLiteral("tea"), 1, 1}}})),
        QString::fromLatin1(PurchaseOrderDatasource::kNotDraft));
    EXPECT_EQ(refusal(orders.markSent(nile)), QString::fromLatin1(PurchaseOrderDatasource::kNotDraft));
    EXPECT_EQ(refusal(orders.updateDraft(delta, OrderInput{QStringLiteral("delta"), {}, {}})),
              QString::fromLatin1(PurchaseOrderDatasource::kNoLines));
    EXPECT_EQ(
        refusal(orders.updateDraft(delta, OrderInput{QStringLiteral("delta"), {}, {{QStringLiteral("oil"), 0, 1}}})),
        QString::fromLatin1(PurchaseOrderDatasource::kBadLine));
    ASSERT_TRUE(done(orders.cancel(delta)));
    EXPECT_EQ(refusal(orders.cancel(delta)), QString::fromLatin1(PurchaseOrderDatasource::kCancelled));

    // Created, changed, sent, cancelled: one event each, in the write's order.
    EXPECT_EQ(db.scalar("SELECT group_concat(kind || ':' || json_extract(payload, '$.state.order.status'), ' ') FROM "
                        "(SELECT * FROM outbox_events ORDER BY till_seq)"),
              "purchase_order.upsert:draft purchase_order.upsert:draft purchase_order.upsert:draft "
              "purchase_order.upsert:sent purchase_order.upsert:cancelled");
    EXPECT_EQ(db.scalar("SELECT next_order_number FROM till"), "3");

    struct Case {
        OrderFilter filter;
        int count;
    };
    const QDate today = QDate::currentDate();
    const Case cases[] = {
        {{QStringLiteral("nile"), {}, {}, {}}, 1},
        {{{}, OrderStage::sent, {}, {}}, 1},
        {{{}, OrderStage::cancelled, {}, {}}, 1},
        {{{}, OrderStage::draft, {}, {}}, 0},
        {{QStringLiteral("delta"), OrderStage::sent, {}, {}}, 0},
        {{{}, {}, today, today}, 2},
        {{{}, {}, today.addDays(1), {}}, 0},
        {{{}, {}, {}, today.addDays(-1)}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(done(orders.orders(c.filter)).size(), c.count);
}
