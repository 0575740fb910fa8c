/*
 * Turns a product into its JSON row and works out its stock status from two numbers.
 */
#include "features/product/data/models/product_model.h"

#include "core/utils/stored_time.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <chrono>

namespace {
// An absent text becomes JSON null, while a present but empty one stays an empty string.
nlohmann::ordered_json textOrNull(const std::optional<QString>& text) {
    if (!text) return nullptr;
    return text->toStdString();
}
}  // namespace

StatusType ProductModel::stockStatusOf(double currentStock, double minStock) {
    // Tested first, so stock 0 is out of stock even with a minimum below 0; stock 5 with minimum 5
    // falls through to low.
    if (currentStock == 0) return StatusType::outOfStock;
    if (currentStock > minStock) return StatusType::inStock;
    return StatusType::lowStock;
}

QString ProductModel::nowText() { return localTimeNow(); }

nlohmann::ordered_json ProductModel::toJson() const {
    nlohmann::ordered_json json;
    json["id"] = id.toStdString();
    json["sku"] = sku.toStdString();
    json["name"] = name.toStdString();
    json["category_id"] = categoryId;
    json["current_stock"] = currentStock;
    json["min_stock"] = minStock;
    // Each absent time reads the clock for itself, so the two can differ slightly.
    json["updated_at"] = updatedAt.value_or(nowText()).toStdString();
    json["created_at"] = createdAt.value_or(nowText()).toStdString();
    json["selling_price"] = sellingPrice;
    json["cost_price"] = costPrice;
    json["unit_id"] = unitId;
    json["barcode"] = textOrNull(barcode);
    json["image_url"] = textOrNull(imageUrl);
    json["note"] = textOrNull(note);
    return json;
}

ProductModel ProductModel::copyWith(QList<ProductCharacteristicValue> values) const {
    // The status and its label come along unchanged.
    ProductModel copy = *this;
    copy.characteristicValues = std::move(values);
    return copy;
}
