#include "features/product/data/models/product_model.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <chrono>

namespace {
nlohmann::ordered_json textOrNull(const std::optional<QString>& text) {
    if (!text) return nullptr;
    return text->toStdString();
}
}  // namespace

StatusType ProductModel::stockStatusOf(double currentStock, double minStock) {
    if (currentStock == 0) return StatusType::outOfStock;
    if (currentStock > minStock) return StatusType::inStock;
    return StatusType::lowStock;
}

QString ProductModel::nowText() {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    QString text = QDateTime::fromMSecsSinceEpoch(micros / 1000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const int microPart = static_cast<int>(micros % 1000);
    if (microPart != 0) text += QStringLiteral("%1").arg(microPart, 3, 10, QLatin1Char('0'));
    return text;
}

nlohmann::ordered_json ProductModel::toJson() const {
    nlohmann::ordered_json json;
    json["id"] = id.toStdString();
    json["sku"] = sku.toStdString();
    json["name"] = name.toStdString();
    json["category_id"] = categoryId;
    json["current_stock"] = currentStock;
    json["min_stock"] = minStock;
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
    ProductModel copy = *this;
    copy.characteristicValues = std::move(values);
    return copy;
}
