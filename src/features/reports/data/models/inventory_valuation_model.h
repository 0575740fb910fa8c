#pragma once

#include <QList>
#include <QString>

#include <cstdint>

namespace reports {

enum class StockStatus { healthy, low, out };

struct InventoryValuationSummary {
    double totalValue = 0;
    std::int64_t activeSkus = 0;
    std::int64_t lowStockCount = 0;
    std::int64_t outOfStockCount = 0;
};

struct CategoryValueSlice {
    QString categoryName;
    double value = 0;
};

struct InventoryValuationRow {
    QString sku;  // empty when the product has none
    QString productName;
    double currentStock = 0;
    double costPrice = 0;
    double value = 0;
    StockStatus status = StockStatus::healthy;
};

struct InventoryValuationData {
    InventoryValuationSummary summary;
    QList<CategoryValueSlice> breakdown;  // highest value first
    QList<InventoryValuationRow> rows;    // one page
    std::int64_t total = 0;               // matching products
};

}  // namespace reports
