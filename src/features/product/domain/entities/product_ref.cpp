/*
 * Builds product references from a map of columns or from a catalogue row.
 */
#include "features/product/domain/entities/product_ref.h"

#include "core/utils/strict_row.h"
#include "features/product/data/models/product_store.h"

#include <stdexcept>

using StrictRow::optionalText;

ProductRef ProductRef::fromMap(const QVariantMap& row) {
    const auto name = optionalText(row, QStringLiteral("product_name"));
    if (!name) throw std::runtime_error("\"product_name\" is missing");
    return ProductRef{optionalText(row, QStringLiteral("product_id")), *name, optionalText(row, QStringLiteral("sku"))};
}

// The SKU is set even when it is empty text, since sku() returns a plain QString; the barcode can
// be absent.
ProductRef ProductRef::fromProductRow(const ProductRow& product) {
    return ProductRef{product.id(), product.name(), product.sku(), product.barcode()};
}
