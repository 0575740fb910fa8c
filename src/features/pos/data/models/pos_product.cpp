#include "features/pos/data/models/pos_product.h"

#include "features/product/data/models/product_model.h"

PosProduct PosProduct::fromProduct(const ProductModel& product) {
    PosProduct pos;
    pos.productId = product.id;
    pos.name = product.name;
    pos.sellingPrice = product.sellingPrice;
    pos.costPrice = product.costPrice;
    pos.imageUrl = product.imageUrl;
    pos.isOutOfStock = product.status == StatusType::outOfStock;
    pos.categoryName = product.categoryName.value_or(QStringLiteral("generic"));
    pos.currentStock = product.currentStock;
    pos.sku = product.sku;
    pos.barcode = product.barcode;
    return pos;
}
