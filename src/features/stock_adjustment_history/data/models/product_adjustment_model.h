#pragma once

#include "features/stock_adjustment_history/data/models/product_stock_status.h"

#include <QString>

namespace stock_adjustment_history {

// One product line of a stored adjustment; value-equal.
struct ProductAdjustmentModel {
    QString name;
    QString sku;
    qint64 adjustmentQuantity = 0;  // signed
    qint64 currentStock = 0;        // the stock before the adjustment

    qint64 newStock() const { return currentStock + adjustmentQuantity; }
    ProductStockStatus stockStatus() const { return productStockStatusOf(newStock()); }

    bool operator==(const ProductAdjustmentModel&) const = default;
};

}  // namespace stock_adjustment_history
