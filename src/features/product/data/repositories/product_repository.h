#pragma once

#include "features/product/data/datasources/product_local_datasource.h"

#include <memory>

// The way every state holder and use case reaches the products; it forwards each call to
// the data source unchanged.
class ProductRepository {
public:
    explicit ProductRepository(std::shared_ptr<ProductLocalDatasource> datasource);

    QFuture<ApiResult<ProductList>> getProducts();
    QFuture<ApiResult<qint64>> addProduct(ProductModel product, QStringList characteristicIds);
    QFuture<ApiResult<int>> updateProduct(ProductModel product, QStringList characteristicIds);
    QFuture<bool> isSkuTaken(QString sku, QString productId);
    QFuture<bool> isBarcodeTaken(QString barcode, QString productId);
    QFuture<QString> nextFreeSku();
    QFuture<ApiResult<int>> deleteProduct(QString productId);
    QFuture<ApiResult<QList<ProductCharacteristicValue>>> getProductCharacteristicValues(QString productId);
    QFuture<ApiResult<ProductCharacteristicValuesById>> getProductsCharacteristicValues(QStringList productIds);

private:
    std::shared_ptr<ProductLocalDatasource> datasource_;
};
