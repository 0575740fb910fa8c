#include "features/dashboard/data/models/low_stock_product.h"
#include "features/dashboard/data/models/recent_sale.h"
#include "features/dashboard/data/models/recent_stock_entry.h"

#include <stdexcept>

// The row readers convert strictly: a missing required key or a value of the wrong kind
// throws, and the reading query falls back to an empty list.
namespace {

[[noreturn]] void fail(const QString& key, const char* what) {
    throw std::runtime_error("\"" + key.toStdString() + "\" " + what);
}

bool isAbsent(const QVariant& value) { return !value.isValid() || value.isNull(); }

bool isInteger(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong: return true;
        default: return false;
    }
}

bool isNumber(const QVariant& value) {
    return isInteger(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

std::optional<QString> optionalText(const QVariantMap& row, const QString& key) {
    const QVariant value = row.value(key);
    if (isAbsent(value)) return std::nullopt;
    if (value.typeId() != QMetaType::QString) fail(key, "is not a text");
    return value.toString();
}

QString requiredText(const QVariantMap& row, const QString& key) {
    const auto text = optionalText(row, key);
    if (!text) fail(key, "is missing");
    return *text;
}

std::optional<double> optionalNumber(const QVariantMap& row, const QString& key) {
    const QVariant value = row.value(key);
    if (isAbsent(value)) return std::nullopt;
    if (!isNumber(value)) fail(key, "is not a number");
    return value.toDouble();
}

double requiredNumber(const QVariantMap& row, const QString& key) {
    const auto number = optionalNumber(row, key);
    if (!number) fail(key, "is missing");
    return *number;
}

QDateTime requiredTime(const QVariantMap& row, const QString& key) {
    QString text = requiredText(row, key);
    if (text.size() > 10 && text.at(10) == QLatin1Char(' ')) text[10] = QLatin1Char('T');
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid()) fail(key, "is not an ISO 8601 date and time");
    return time;
}

}  // namespace

LowStockProductRef LowStockProductRef::fromMap(const QVariantMap& row) {
    return LowStockProductRef{requiredText(row, QStringLiteral("id")), requiredText(row, QStringLiteral("name")),
                              static_cast<qint64>(requiredNumber(row, QStringLiteral("current_stock"))),
                              static_cast<qint64>(requiredNumber(row, QStringLiteral("min_stock")))};
}

RecentSaleItemRef RecentSaleItemRef::fromMap(const QVariantMap& row) {
    PosProduct product;
    product.productId = requiredText(row, QStringLiteral("product_id"));
    product.name = requiredText(row, QStringLiteral("name"));
    product.sellingPrice = requiredNumber(row, QStringLiteral("product_price"));
    product.costPrice = optionalNumber(row, QStringLiteral("cost_price_at_sale"))
                            .value_or(optionalNumber(row, QStringLiteral("product_cost_price")).value_or(0));
    product.imageUrl = optionalText(row, QStringLiteral("image_url"));
    product.sku = optionalText(row, QStringLiteral("sku"));
    product.barcode = optionalText(row, QStringLiteral("barcode"));
    product.isOutOfStock = false;
    product.categoryName = QStringLiteral("General");
    RecentSaleItemRef item;
    item.product = std::move(product);
    item.quantity = static_cast<qint64>(requiredNumber(row, QStringLiteral("quantity")));
    item.saleItemId = requiredText(row, QStringLiteral("sale_item_id"));
    item.sellingPrice = requiredNumber(row, QStringLiteral("selling_price"));
    return item;
}

RecentSaleRef RecentSaleRef::fromMap(const QVariantMap& row) {
    RecentSaleRef sale;
    sale.saleId = requiredText(row, QStringLiteral("sale_id"));
    sale.createdAt = requiredTime(row, QStringLiteral("created_at"));
    sale.cashierName = optionalText(row, QStringLiteral("cashier_name")).value_or(QStringLiteral("Admin"));
    sale.totalAmount = requiredNumber(row, QStringLiteral("total_amount"));
    sale.status = SaleEnums::saleStatusFrom(row.value(QStringLiteral("status")));
    sale.paymentMethod = SaleEnums::paymentMethodFrom(row.value(QStringLiteral("payment_method")));
    sale.subtotal = optionalNumber(row, QStringLiteral("subtotal")).value_or(0);
    sale.discountAmount = optionalNumber(row, QStringLiteral("discount_amount")).value_or(0);
    const QVariant tax = row.value(QStringLiteral("tax_enabled"));
    if (!isAbsent(tax) && !isInteger(tax)) fail(QStringLiteral("tax_enabled"), "is not an integer");
    sale.taxEnabled = !isAbsent(tax) && tax.toLongLong() == 1;
    sale.taxPercentage = optionalNumber(row, QStringLiteral("tax_percentage")).value_or(0);
    sale.taxAmount = optionalNumber(row, QStringLiteral("tax_amount")).value_or(0);
    return sale;
}

RecentStockEntryLineRef RecentStockEntryLineRef::fromMap(const QVariantMap& row) {
    RecentStockEntryLineRef line;
    line.product = ProductRef::fromMap(row);
    line.lineId = requiredText(row, QStringLiteral("line_id"));
    line.quantity = static_cast<qint64>(requiredNumber(row, QStringLiteral("quantity")));
    line.costPrice = requiredNumber(row, QStringLiteral("cost_price"));
    return line;
}

RecentStockEntryRef RecentStockEntryRef::fromMap(const QVariantMap& row) {
    RecentStockEntryRef entry;
    entry.stockEntryId = requiredText(row, QStringLiteral("stock_entry_id"));
    entry.supplier = SupplierRef{optionalText(row, QStringLiteral("supplier_id")),
                                 requiredText(row, QStringLiteral("company_name"))};
    entry.totalCost = requiredNumber(row, QStringLiteral("total_cost"));
    const QString status = optionalText(row, QStringLiteral("status")).value_or(QStringLiteral("received")).toLower();
    entry.status = status == QLatin1String("intransit") ? Dashboard::StockEntryStatus::inTransit
                   : status == QLatin1String("pending") ? Dashboard::StockEntryStatus::pending
                   : status == QLatin1String("cancelled") ? Dashboard::StockEntryStatus::cancelled
                                                          : Dashboard::StockEntryStatus::received;
    entry.receiptDate = requiredTime(row, QStringLiteral("receipt_date"));
    return entry;
}
