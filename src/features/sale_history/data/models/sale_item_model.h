#pragma once

#include "features/pos/data/models/pos_product.h"

#include <QString>
#include <QVariantMap>

// One line of a stored sale; its total is quantity times sellingPrice.
struct SaleItemModel {
    QString saleItemId;
    PosProduct product;
    int quantity = 0;
    double sellingPrice = 0;

    // One line of the history's joined query, with the product as sold (a product row
    // that is gone reads as "Deleted product"). Throws std::runtime_error on a bad row.
    // Row: a QVariantMap or SqlRow::Columns.
    template <typename Row>
    static SaleItemModel fromMap(const Row& row);
};
