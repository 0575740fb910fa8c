#include "features/product/domain/entities/product_ref.h"

#include "features/product/data/models/product_model.h"

#include <stdexcept>

namespace {
std::optional<QString> optionalText(const QVariantMap& row, const QString& key) {
    const QVariant value = row.value(key);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (value.typeId() != QMetaType::QString) throw std::runtime_error("\"" + key.toStdString() + "\" is not a text");
    return value.toString();
}
}  // namespace

ProductRef ProductRef::fromMap(const QVariantMap& row) {
    const auto name = optionalText(row, QStringLiteral("product_name"));
    if (!name) throw std::runtime_error("\"product_name\" is missing");
    return ProductRef{optionalText(row, QStringLiteral("product_id")), *name, optionalText(row, QStringLiteral("sku"))};
}

ProductRef ProductRef::fromProductModel(const ProductModel& product) {
    return ProductRef{product.id, product.name, product.sku};
}
