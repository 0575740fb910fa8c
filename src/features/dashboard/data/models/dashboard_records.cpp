#include "features/dashboard/data/models/low_stock_product.h"
#include "features/dashboard/data/models/recent_sale.h"
#include "features/dashboard/data/models/recent_stock_entry.h"

#include "core/utils/strict_row.h"

#include <stdexcept>

// The row readers convert strictly: a missing required key or a value of the wrong kind
// throws, and the reading query falls back to an empty list.
using namespace StrictRow;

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
    sale.paymentMethod = PaymentMethods::fromValue(row.value(QStringLiteral("payment_method")));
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
    entry.status = status == QLatin1String("intransit")   ? Dashboard::StockEntryStatus::inTransit
                   : status == QLatin1String("pending")   ? Dashboard::StockEntryStatus::pending
                   : status == QLatin1String("cancelled") ? Dashboard::StockEntryStatus::cancelled
                                                          : Dashboard::StockEntryStatus::received;
    entry.receiptDate = requiredTime(row, QStringLiteral("receipt_date"));
    return entry;
}
