#pragma once

#include "core/format/status_type.h"
#include "features/characteristics/domain/entities/product_characteristic_value.h"

#include <nlohmann/json_fwd.hpp>

#include <QList>
#include <QString>

#include <optional>

// One product. A plain record: lists hand it out as const, copies go through copyWith.
struct ProductModel {
    QString id{};                      // UUID v4, made by the add form before the first save
    std::optional<QString> barcode{};  // absent, never ""
    qint64 categoryId = 0;
    qint64 unitId = 0;
    double costPrice = 0;
    double sellingPrice = 0;
    double minStock = 0;
    std::optional<QString> imageUrl{};
    std::optional<QString> note{};
    std::optional<QString> createdAt{};
    std::optional<QString> updatedAt{};
    double currentStock = 0;  // changed only by receipts, adjustments and sales
    QString sku{};
    QString name{};
    std::optional<QString> categoryName{};  // joined, never written
    std::optional<QString> unitName{};      // joined, never written
    // Follows the stock figures above unless given explicitly; never written.
    StatusType status = stockStatusOf(currentStock, minStock);
    std::optional<QString> statusLabel{};                      // display text set by the forms; never written
    QList<ProductCharacteristicValue> characteristicValues{};  // to save with the product

    // Exactly 0: out of stock; above the minimum: in stock; otherwise low (negative too).
    static StatusType stockStatusOf(double currentStock, double minStock);

    // The products row: id, sku, name, category_id, current_stock, min_stock, updated_at,
    // created_at, selling_price, cost_price, unit_id, barcode, image_url, note. Absent
    // times are written as the local time now; absent texts as null.
    nlohmann::ordered_json toJson() const;

    // Only the characteristic values are replaced.
    ProductModel copyWith(QList<ProductCharacteristicValue> values) const;

    // Local time as stored in products: "yyyy-MM-dd HH:mm:ss.zzz" plus three digits of
    // microseconds when those are not zero.
    static QString nowText();
};
