#include "features/pos/data/models/cart_item_model.h"

nlohmann::ordered_json CartItemModel::toMap() const {
    nlohmann::ordered_json row;
    row["id"] = id.toStdString();
    row["product_id"] = product->productId.toStdString();
    row["selling_price"] = price();
    row["quantity"] = quantity;
    row["total"] = price() * quantity;
    row["cost_price_at_sale"] = product->costPrice;
    return row;
}
