#pragma once

#include "features/pos/data/models/pos_product.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <memory>

// One line of the open cart. The product is the very one tapped when the line was made:
// its price, cost, name and stock serve the line for its whole life.
struct CartItemModel {
    QString id;  // becomes sale_items.id
    std::shared_ptr<const PosProduct> product;
    QString categoryName;
    int quantity = 1;

    // id, product_id, selling_price, quantity, total (unrounded), cost_price_at_sale.
    nlohmann::ordered_json toMap() const;
};
