#include "features/product/domain/entities/supplier_ref.h"

#include <stdexcept>

namespace {
std::optional<QString> optionalText(const QVariantMap& row, const QString& key) {
    const QVariant value = row.value(key);
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (value.typeId() != QMetaType::QString) throw std::runtime_error("\"" + key.toStdString() + "\" is not a text");
    return value.toString();
}
}  // namespace

SupplierRef SupplierRef::fromMap(const QVariantMap& row) {
    return SupplierRef{optionalText(row, QStringLiteral("supplier_id")), optionalText(row, QStringLiteral("company_name"))};
}
