#include "features/sale_history/data/models/sale_model.h"

#include <gtest/gtest.h>

namespace {
QVariantMap saleRow() {
    return {{"cashier_name", QVariant()},
            {"payment_method", QVariant()},
            {"status", QVariant()},
            {"note", QString()},
            {"subtotal", 50.0},
            {"discount_amount", QVariant()},
            {"tax_enabled", qint64(1)},
            {"tax_percentage", qint64(15)},
            {"tax_amount", 7.5},
            {"total_amount", 57.5},
            {"created_at", "2024-03-05 14:07:09"}};
}
QVariantMap itemRow() {
    return {{"sale_item_id", "si-1"},
            {"quantity", 2.9},
            {"selling_price", qint64(10)},
            {"product_id", "p-1"},
            {"name", QVariant()},
            {"product_price", QVariant()},
            {"cost_price_at_sale", QVariant()},
            {"product_cost_price", 4.5}};
}
}  // namespace

TEST(SaleRecords, EnumerationsReadByNameIgnoringCase) {
    struct Case {
        QVariant text;
        PaymentMethod method;
        SaleStatus status;
    };
    const Case cases[] = {
        {QVariant(), PaymentMethod::cash, SaleStatus::completed},
        {QStringLiteral("CARD"), PaymentMethod::card, SaleStatus::completed},
        {QStringLiteral("Cash"), PaymentMethod::cash, SaleStatus::completed},
        {QStringLiteral("bank"), PaymentMethod::cash, SaleStatus::completed},
        {QStringLiteral("Refunded"), PaymentMethod::cash, SaleStatus::refunded},
        {QStringLiteral("mixed"), PaymentMethod::mixed, SaleStatus::completed},
        {QString(), PaymentMethod::cash, SaleStatus::completed},
        {QStringLiteral("CANCELLED"), PaymentMethod::cash, SaleStatus::cancelled},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PaymentMethods::fromValue(c.text), c.method) << c.text.toString().toStdString();
        EXPECT_EQ(SaleEnums::saleStatusFrom(c.text), c.status) << c.text.toString().toStdString();
    }
}

TEST(SaleRecords, ReadsASaleAndALineFromJoinedRows) {
    const SaleModel sale = SaleModel::fromMap(saleRow(), QStringLiteral("s-1"));
    EXPECT_EQ(sale.saleId, QStringLiteral("s-1"));
    EXPECT_EQ(sale.cashierName, QStringLiteral("Admin"));
    EXPECT_EQ(sale.note, QString());  // an empty note stays empty
    EXPECT_DOUBLE_EQ(sale.discountAmount, 0);
    EXPECT_DOUBLE_EQ(sale.taxPercentage, 15);
    EXPECT_TRUE(sale.taxEnabled);
    EXPECT_EQ(sale.createdAt, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_TRUE(sale.items.isEmpty());
    for (const QVariant& flag : {QVariant(qint64(0)), QVariant(), QVariant(qint64(2))}) {
        QVariantMap row = saleRow();
        row["tax_enabled"] = flag;
        EXPECT_FALSE(SaleModel::fromMap(row, "s").taxEnabled);
    }

    const SaleItemModel item = SaleItemModel::fromMap(itemRow());
    EXPECT_DOUBLE_EQ(item.quantity, 2.9);
    EXPECT_DOUBLE_EQ(item.sellingPrice, 10);
    EXPECT_EQ(item.product.name, QStringLiteral("Deleted product"));
    EXPECT_DOUBLE_EQ(item.product.sellingPrice, 0);
    EXPECT_DOUBLE_EQ(item.product.costPrice, 4.5);
    EXPECT_EQ(item.product.categoryName, QStringLiteral("General"));
    EXPECT_FALSE(item.product.currentStock.has_value());
    QVariantMap both = itemRow();
    both["product_cost_price"] = QVariant();
    EXPECT_DOUBLE_EQ(SaleItemModel::fromMap(both).product.costPrice, 0);

    SaleModel withLines = sale;
    withLines.items = {item, SaleItemModel{"si-2", item.product, 3, 1}};
    EXPECT_DOUBLE_EQ(withLines.totalQuantity(), 5.9);
}

TEST(SaleRecords, BadRowsThrow) {
    QVariantMap noTime = saleRow();
    noTime.remove("created_at");
    QVariantMap badTime = saleRow();
    badTime["created_at"] = "yesterday";
    QVariantMap textMoney = saleRow();
    textMoney["subtotal"] = "50";
    for (const QVariantMap& row : {noTime, badTime, textMoney})
        EXPECT_THROW(SaleModel::fromMap(row, "s"), std::runtime_error);
    QVariantMap noId = itemRow();
    noId.remove("product_id");
    EXPECT_THROW(SaleItemModel::fromMap(noId), std::runtime_error);
}
