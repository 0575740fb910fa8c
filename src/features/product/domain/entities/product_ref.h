#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

class ProductRow;

// A reference to one product, carried by receipt lines, the product picker and restock
// requests. It has no value equality on purpose: references built anew for the same
// product are different references.
struct ProductRef {
    std::optional<QString> productId;
    QString productName;
    std::optional<QString> sku;
    std::optional<QString> barcode{};  // only from a catalogue product, for scanners

    // Keys "product_id" (text or null), "product_name" (text), "sku" (text or null).
    // Throws std::runtime_error for a missing name or a value of another kind.
    static ProductRef fromMap(const QVariantMap& row);
    // A catalogue product, read in place.
    static ProductRef fromProductRow(const ProductRow& product);
};
