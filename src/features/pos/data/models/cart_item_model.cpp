#include "features/pos/data/models/cart_item_model.h"

#include "core/state/effective_settings.h"
#include "core/utils/money.h"

double CartItemModel::total() const {
    const int decimals = EffectiveSettings::moneyDecimals();
    return Money::fromUnits(Money::lineUnits(price(), quantity, decimals), decimals);
}

nlohmann::ordered_json CartItemModel::toMap() const {
    nlohmann::ordered_json row;
    row["id"] = id.toStdString();
    row["product_id"] = product->productId.toStdString();
    row["selling_price"] = price();
    row["quantity"] = quantity;
    row["total"] = total();
    row["cost_price_at_sale"] = product->costPrice;
    return row;
}
