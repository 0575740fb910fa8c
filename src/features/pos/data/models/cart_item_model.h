#pragma once

#include "features/pos/data/models/pos_product.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <memory>
#include <optional>

// One line of the open cart. The product is the very one tapped when the line was made:
// its price, cost, name and stock serve the line for its whole life.
struct CartItemModel {
    QString id;  // becomes sale_items.id
    std::shared_ptr<const PosProduct> product;
    QString categoryName;
    double quantity = 1;  // whole units, or a weight read from a scale's label
    // A scale label's price sets the line's own unit price, so that the line comes to it.
    std::optional<double> unitPrice{};

    double price() const { return unitPrice.value_or(product->sellingPrice); }
    // price × quantity by the money rule at the money's decimals: what the line shows,
    // stores and adds to the sale's subtotal.
    double total() const;

    // id, product_id, selling_price, quantity, total, cost_price_at_sale.
    nlohmann::ordered_json toMap() const;
};
