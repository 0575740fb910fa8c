#pragma once

#include <QtGlobal>

namespace stock_adjustment_history {

// A product's stock after an adjustment.
enum class ProductStockStatus { healthy, low, outOfStock };

// n <= 0 out of stock, 1..15 low, above 15 healthy.
inline ProductStockStatus productStockStatusOf(qint64 stock) {
    if (stock <= 0) return ProductStockStatus::outOfStock;
    if (stock <= 15) return ProductStockStatus::low;
    return ProductStockStatus::healthy;
}

}  // namespace stock_adjustment_history
