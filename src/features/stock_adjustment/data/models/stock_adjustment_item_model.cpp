#include "features/stock_adjustment/data/models/stock_adjustment_item_model.h"

#include "core/state/effective_settings.h"
#include "core/utils/money.h"
#include "features/product/data/models/product_model.h"

#include <QUuid>

namespace stock_adjustment {

StockAdjustmentItemModel StockAdjustmentItemModel::fromProduct(const ProductModel& product) {
    return StockAdjustmentItemModel{.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                                    .productId = product.id,
                                    .productName = product.name,
                                    .sku = product.sku,
                                    .barcode = product.barcode,
                                    .categoryName = product.categoryName,
                                    .unitName = product.unitName,
                                    .currentStock = product.currentStock,
                                    .minStock = product.minStock,
                                    .costPrice = product.costPrice,
                                    .adjustmentQuantity = 0};
}

StockAdjustmentItemModel StockAdjustmentItemModel::copyWith(qint64 quantity) const {
    StockAdjustmentItemModel copy = *this;
    copy.adjustmentQuantity = quantity;
    return copy;
}

double StockAdjustmentItemModel::valueChange() const {
    const int decimals = EffectiveSettings::moneyDecimals();
    return Money::fromUnits(Money::lineUnits(costPrice, double(adjustmentQuantity), decimals), decimals);
}

nlohmann::ordered_json StockAdjustmentItemModel::toMap(const QString& adjustmentId) const {
    nlohmann::ordered_json row;
    row["id"] = id.toStdString();
    row["stock_adjustment_id"] = adjustmentId.toStdString();
    row["product_id"] = productId.toStdString();
    row["current_stock"] = currentStock;
    row["adjustment_quantity"] = static_cast<std::int64_t>(adjustmentQuantity);
    row["new_stock"] = newStock();
    row["cost_price"] = costPrice;
    row["inventory_value_change"] = valueChange();
    return row;
}

}  // namespace stock_adjustment
