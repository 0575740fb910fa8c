#pragma once

#include <QString>

#include <optional>

struct ProductModel;

// A product as the point of sale offers and sells it. No value equality: a cart line
// keeps the very product it was created with.
struct PosProduct {
    QString productId;
    QString name;
    double sellingPrice = 0;
    double costPrice = 0;
    std::optional<QString> imageUrl{};
    bool isOutOfStock = false;
    QString categoryName;
    // Absent: no stock limit applies (products read back from stored sales).
    std::optional<double> currentStock{};
    std::optional<QString> sku{};
    std::optional<QString> barcode{};

    // A catalogue product as offered; "generic" category when it has none.
    static PosProduct fromProduct(const ProductModel& product);
};
