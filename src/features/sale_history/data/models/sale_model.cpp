#include "features/sale_history/data/models/sale_model.h"

#include "core/utils/sql_row.h"
#include "core/utils/strict_row.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace {

using namespace StrictRow;

QString lowered(const QVariant& value, const char* fallback) {
    if (isAbsent(value)) return QString::fromLatin1(fallback).toLower();
    return value.toString().toLower();
}

}  // namespace

namespace SaleEnums {

SaleStatus saleStatusFrom(const QVariant& value) {
    const QString name = lowered(value, "Completed");
    if (name == QLatin1String("refunded")) return SaleStatus::refunded;
    if (name == QLatin1String("cancelled")) return SaleStatus::cancelled;
    return SaleStatus::completed;
}

}  // namespace SaleEnums

double SaleModel::totalQuantity() const {
    double total = 0;
    for (const SaleItemModel& item : items) total += item.quantity;
    return total;
}

QList<SaleItemModel> SaleModel::soldItems() const {
    QList<SaleItemModel> lines = items;
    for (const SaleItemModel& given : refundedItems) {
        auto same = std::find_if(lines.begin(), lines.end(),
                                 [&given](const SaleItemModel& line) { return line.saleItemId == given.saleItemId; });
        if (same == lines.end())
            lines.append(given);
        else
            same->quantity += given.quantity;
    }
    return lines;
}

namespace {

// A sale's and a line's columns, by name; a statement's reader finds each once (Columns).
enum SaleField {
    cashierName,
    number,
    paymentMethod,
    status,
    note,
    subtotal,
    discountAmount,
    taxPercentage,
    taxAmount,
    totalAmount,
    taxEnabled,
    createdAt,
    saleFields
};

const std::array<QString, saleFields>& saleNames() {
    static const std::array<QString, saleFields> names{
        QStringLiteral("cashier_name"),    QStringLiteral("number"),         QStringLiteral("payment_method"),
        QStringLiteral("status"),          QStringLiteral("note"),           QStringLiteral("subtotal"),
        QStringLiteral("discount_amount"), QStringLiteral("tax_percentage"), QStringLiteral("tax_amount"),
        QStringLiteral("total_amount"),    QStringLiteral("tax_enabled"),    QStringLiteral("created_at")};
    return names;
}

enum ItemField {
    saleItemId,
    quantity,
    sellingPrice,
    productId,
    name,
    productPrice,
    costPriceAtSale,
    productCostPrice,
    imageUrl,
    sku,
    barcode,
    itemFields
};

const std::array<QString, itemFields>& itemNames() {
    static const std::array<QString, itemFields> names{QStringLiteral("sale_item_id"),
                                                       QStringLiteral("quantity"),
                                                       QStringLiteral("selling_price"),
                                                       QStringLiteral("product_id"),
                                                       QStringLiteral("name"),
                                                       QStringLiteral("product_price"),
                                                       QStringLiteral("cost_price_at_sale"),
                                                       QStringLiteral("product_cost_price"),
                                                       QStringLiteral("image_url"),
                                                       QStringLiteral("sku"),
                                                       QStringLiteral("barcode")};
    return names;
}

// keys: the names (for a map) or the columns found on a statement (for its rows).
template <typename Row, typename Keys>
SaleModel readSale(const Row& row, const Keys& keys, const QString& saleId) {
    SaleModel sale;
    sale.saleId = saleId;
    sale.cashierName = optionalText(row, keys[cashierName]).value_or(QStringLiteral("Admin"));
    sale.number = optionalText(row, keys[number]).value_or(QString());
    sale.paymentMethod = PaymentMethods::fromValue(row.value(keys[paymentMethod]));
    sale.status = SaleEnums::saleStatusFrom(row.value(keys[status]));
    sale.note = optionalText(row, keys[note]);
    sale.subtotal = optionalNumber(row, keys[subtotal]).value_or(0);
    sale.discountAmount = optionalNumber(row, keys[discountAmount]).value_or(0);
    sale.taxPercentage = optionalNumber(row, keys[taxPercentage]).value_or(0);
    sale.taxAmount = optionalNumber(row, keys[taxAmount]).value_or(0);
    sale.totalAmount = optionalNumber(row, keys[totalAmount]).value_or(0);
    const QVariant tax = row.value(keys[taxEnabled]);
    if (!isAbsent(tax) && !isInteger(tax)) fail(saleNames()[taxEnabled], "is not an integer");
    sale.taxEnabled = !isAbsent(tax) && tax.toLongLong() == 1;
    sale.createdAt = requiredTime(row, keys[createdAt]);
    return sale;
}

template <typename Row, typename Keys>
SaleItemModel readItem(const Row& row, const Keys& keys) {
    const QString itemId = requiredText(row, keys[saleItemId]);
    const double units = requiredNumber(row, keys[quantity]);
    const double price = requiredNumber(row, keys[sellingPrice]);
    PosProduct product;
    product.productId = requiredText(row, keys[productId]);
    product.name = optionalText(row, keys[name]).value_or(QStringLiteral("Deleted product"));
    product.sellingPrice = optionalNumber(row, keys[productPrice]).value_or(0);
    product.costPrice =
        optionalNumber(row, keys[costPriceAtSale]).value_or(optionalNumber(row, keys[productCostPrice]).value_or(0));
    product.imageUrl = optionalText(row, keys[imageUrl]);
    product.isOutOfStock = false;
    product.categoryName = QStringLiteral("General");
    product.sku = optionalText(row, keys[sku]);
    product.barcode = optionalText(row, keys[barcode]);
    return SaleItemModel{itemId, std::move(product), units, price};
}

}  // namespace

SaleModel SaleModel::fromMap(const QVariantMap& row, const QString& saleId) {
    return readSale(row, saleNames(), saleId);
}

SaleModel::Reader::Reader(const SqlRow::Columns& row) : row_(row), columns_(row.columns(saleNames())) {}

SaleModel SaleModel::Reader::read(const QString& saleId) const { return readSale(row_, columns_, saleId); }

SaleItemModel SaleItemModel::fromMap(const QVariantMap& row) { return readItem(row, itemNames()); }

SaleItemModel::Reader::Reader(const SqlRow::Columns& row) : row_(row), columns_(row.columns(itemNames())) {}

SaleItemModel SaleItemModel::Reader::read() const { return readItem(row_, columns_); }
