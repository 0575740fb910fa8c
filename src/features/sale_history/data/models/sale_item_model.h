#pragma once

#include "features/pos/data/models/pos_product.h"

#include <QString>

// One line of a stored sale; its total is quantity times sellingPrice.
struct SaleItemModel {
    QString saleItemId;
    PosProduct product;
    int quantity = 0;
    double sellingPrice = 0;
};
