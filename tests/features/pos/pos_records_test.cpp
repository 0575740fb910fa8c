/*
 * Checks the plain records behind a sale without a database: how payment methods are read from
 * text, how a catalogue product becomes a sellable one, and how a cart and its lines turn into
 * rows. The row tests fix the column order, the time format and the rounding. The cart tests also
 * cover very large quantities and what a copy keeps.
 */
#include "features/pos/data/models/cart_model.h"
#include "features/pos/data/models/payment_method.h"
#include "features/pos/data/models/pos_product.h"
#include "features/product/data/models/product_model.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The id doubles as the name, and no stock is set, since the row tests need only the prices.
std::shared_ptr<const PosProduct> priced(const char* id, double price, double cost = 0) {
    PosProduct p;
    p.productId = QString::fromLatin1(id);
    p.name = QString::fromLatin1(id);
    p.sellingPrice = price;
    p.costPrice = cost;
    return std::make_shared<const PosProduct>(std::move(p));
}

}  // namespace

// Reading ignores letter case, so "CASH" gives cash as well. A null value or an unknown word falls
// back to cash instead of failing.
TEST(PaymentMethods, NameAndValueRoundTrip) {
    struct Case {
        PaymentMethod method;
        const char* name;
    };
    for (const Case& c :
         {Case{PaymentMethod::cash, "cash"}, Case{PaymentMethod::card, "card"}, Case{PaymentMethod::mixed, "mixed"}}) {
        EXPECT_EQ(PaymentMethods::name(c.method), QLatin1String(c.name));
        EXPECT_EQ(PaymentMethods::fromValue(QString::fromLatin1(c.name)), c.method) << c.name;
        EXPECT_EQ(PaymentMethods::fromValue(QString::fromLatin1(c.name).toUpper()), c.method) << c.name;
    }
    EXPECT_EQ(PaymentMethods::fromValue(QVariant()), PaymentMethod::cash);
    EXPECT_EQ(PaymentMethods::fromValue(QStringLiteral("cheque")), PaymentMethod::cash);
}

// Out of stock means exactly 0: half a unit is still for sale, and a stock below zero does not
// count as out either. The product is given no category, so the name falls back to "generic".
TEST(PosProductFromCatalogue, CategoryFallbackAndOutOfStockOnlyAtZero) {
    struct Case {
        double stock;
        bool outOfStock;
    };
    for (const Case& c : {Case{0, true}, Case{0.5, false}, Case{-1, false}, Case{3, false}}) {
        ProductModel product;
        product.id = QStringLiteral("p1");
        product.name = QStringLiteral("Tea");
        product.currentStock = c.stock;
        product.status = ProductModel::stockStatusOf(c.stock, 0);
        const PosProduct pos = PosProduct::fromProduct(product);
        EXPECT_EQ(pos.isOutOfStock, c.outOfStock) << c.stock;
        EXPECT_EQ(pos.currentStock, c.stock);
        EXPECT_EQ(pos.categoryName, QStringLiteral("generic"));
    }
}

TEST(CartModelRows, SalesRowAndLineRowsInColumnOrder) {
    CartModel cart;
    cart.id = QStringLiteral("cart-1");
    // The 456 milliseconds are there to be dropped: the row stores whole seconds.
    cart.createdAt = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 456));
    // Two units at 1.5 and one at 3: both lines come to 3, and together they make the subtotal of
    // 6.
    cart.items = {CartItemModel{QStringLiteral("l1"), priced("a", 1.5, 1), QStringLiteral("Drinks"), 2},
                  CartItemModel{QStringLiteral("l2"), priced("b", 3), QString(), 1}};
    cart.totals = SaleTotals{6, 0, false, 0, 0, 6};

    // Items counts the lines, and quantity counts the units across them, 2 + 1.
    EXPECT_EQ(cart.totalItems(), 2);
    EXPECT_EQ(cart.totalQuantity(), 3);
    const auto row = cart.toMap();
    std::vector<std::string> keys;
    for (const auto& [key, value] : row.items()) keys.push_back(key);
    // Compared as a sequence, so the row has to keep the order in which its keys were added. A map
    // sorted by key would put "created_at" first.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "total_items", "total_quantity", "subtotal", "discount_amount",
                                              "tax_enabled", "tax_percentage", "tax_amount", "total_amount", "note",
                                              "created_at", "updated_at"}));
    EXPECT_EQ(row["total_items"], 2);
    EXPECT_EQ(row["total_quantity"], 3);
    // A cart without a note writes null and not an empty text.
    EXPECT_TRUE(row["note"].is_null());
    EXPECT_EQ(row["created_at"], "2024-03-05 14:07:09");
    // No change yet: written as now, in the same shape.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(QString::fromStdString(row["updated_at"].get<std::string>()))
                    .hasMatch());

    const auto line = cart.items[0].toMap();
    std::vector<std::string> lineKeys;
    for (const auto& [key, value] : line.items()) lineKeys.push_back(key);
    EXPECT_EQ(lineKeys, (std::vector<std::string>{"id", "product_id", "selling_price", "quantity", "total",
                                                  "cost_price_at_sale"}));
    EXPECT_DOUBLE_EQ(line["total"].get<double>(), 3.0);
    EXPECT_DOUBLE_EQ(cart.items[1].toMap()["total"].get<double>(), 3.0);

    // The line at the money's decimals, not the double product's tail (0.30000000000000004).
    const CartItemModel tenths{QStringLiteral("l3"), priced("c", 0.1), QString(), 3};
    EXPECT_EQ(tenths.toMap()["total"].get<double>(), 0.3);
    const CartItemModel thirds{QStringLiteral("l4"), priced("c", 0.3333), QString(), 3};
    // 3 × 0.3333 is 0.9999, which becomes 1.00 at two decimals. The comparison is exact, so an
    // unrounded product would fail.
    EXPECT_EQ(thirds.toMap()["total"].get<double>(), 1.0);
}

// Two lines of 2147483647 units add up to 4294967294, which no longer fits a 32-bit int. Both the
// sum and the value in the row therefore have to be 64 bits wide.
TEST(CartModelRows, TotalQuantityOfHugeLinesDoesNotOverflow) {
    CartModel cart;
    const int most = std::numeric_limits<int>::max();
    cart.items = {CartItemModel{QStringLiteral("l1"), priced("a", 1), QString(), double(most)},
                  CartItemModel{QStringLiteral("l2"), priced("b", 1), QString(), double(most)}};
    EXPECT_EQ(cart.totalQuantity(), 2 * static_cast<qint64>(most));
    EXPECT_EQ(cart.toMap()["total_quantity"].get<std::int64_t>(), 2 * static_cast<std::int64_t>(most));
}

TEST(CartModelRows, CopyWithKeepsIdentityAndCreationTime) {
    CartModel cart;
    cart.id = newCartId();
    cart.createdAt = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5));
    const QDateTime later(QDate(2024, 1, 2), QTime(3, 9, 0));
    // The copy gets new lines, new totals and a change time, while the id and the creation time
    // stay those of the first cart.
    const CartModel next = cart.copyWith({}, SaleTotals{}, later);
    EXPECT_EQ(next.id, cart.id);
    EXPECT_EQ(next.createdAt, cart.createdAt);
    EXPECT_EQ(next.updatedAt, later);
    // Once a change time is set, the row uses it in place of the current time.
    EXPECT_EQ(next.toMap()["updated_at"], "2024-01-02 03:09:00");
    // The shape of a random (version 4) UUID in lower case without braces: the third group starts
    // with 4 and the fourth with 8, 9, a or b.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"))
            .match(cart.id)
            .hasMatch());
}
