#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <optional>

struct ProductModel;

namespace stock_adjustment {

// One line of the adjustment being edited. Immutable; no value equality.
struct StockAdjustmentItemModel {
    QString id{};  // UUID v4, made with the line
    QString productId{};
    QString productName{};
    QString sku{};
    std::optional<QString> barcode{};
    std::optional<QString> categoryName{};
    std::optional<QString> unitName{};
    double currentStock = 0;  // as the product list was loaded
    double minStock = 0;
    double costPrice = 0;
    qint64 adjustmentQuantity = 0;  // signed change of stock

    static StockAdjustmentItemModel fromProduct(const ProductModel& product);
    StockAdjustmentItemModel copyWith(qint64 quantity) const;

    double newStock() const { return currentStock + static_cast<double>(adjustmentQuantity); }
    bool isNegativeInventory() const { return newStock() < 0; }
    bool isOutOfStock() const { return newStock() == 0; }
    // A minimum of 0 never makes a line low.
    bool isLowStock() const { return newStock() > 0 && newStock() <= minStock; }
    // Quantity × cost price by the money rule at the money's decimals.
    double valueChange() const;

    // The stock_adjustment_items row: id, stock_adjustment_id, product_id, current_stock,
    // adjustment_quantity, new_stock, cost_price, inventory_value_change.
    nlohmann::ordered_json toMap(const QString& adjustmentId) const;
};

}  // namespace stock_adjustment
