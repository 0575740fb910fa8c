#include "features/dashboard/data/models/shortcut_records.h"

#include "features/dashboard/data/models/low_stock_product.h"
#include "features/dashboard/data/models/recent_sale.h"
#include "features/dashboard/data/models/recent_stock_entry.h"

namespace dashboard {

StockEntryModel toStockEntryModel(const RecentStockEntryRef& entry) {
    StockEntryModel model;
    model.id = entry.stockEntryId;
    if (!entry.number.isEmpty()) model.number = entry.number;
    model.supplier = entry.supplier;
    model.receiptDate = entry.receiptDate;
    for (const RecentStockEntryLineRef& line : entry.lines) {
        StockEntryLineModel copy;
        copy.id = line.lineId;
        copy.product = line.product;
        copy.quantity = line.quantity;
        copy.costPrice = line.costPrice;
        model.lines.append(copy);
    }
    return model;
}

SaleModel toSaleModel(const RecentSaleRef& sale) {
    SaleModel model;
    model.saleId = sale.saleId;
    model.number = sale.number;
    model.createdAt = sale.createdAt;
    model.cashierName = sale.cashierName;
    model.totalAmount = sale.totalAmount;
    model.status = sale.status;
    model.paymentMethod = sale.paymentMethod;
    model.subtotal = sale.subtotal;
    model.discountAmount = sale.discountAmount;
    model.taxEnabled = sale.taxEnabled;
    model.taxPercentage = sale.taxPercentage;
    model.taxAmount = sale.taxAmount;
    for (const RecentSaleItemRef& item : sale.items)
        model.items.append(SaleItemModel{item.saleItemId, item.product, item.quantity, item.sellingPrice});
    return model;
}

ProductRef toRestockProduct(const LowStockProductRef& product) {
    return ProductRef{product.id, product.name, std::nullopt};
}

}  // namespace dashboard
