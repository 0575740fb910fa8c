/*
 * Hands product reads, writes and code lookups on to one shared data source, adding no checks,
 * caching or error handling of its own. Arguments arrive by value and are moved along, so no
 * further copy of a product or list is made here. The future returned is the data source's own, so
 * its results and failures reach the caller as they were produced.
 */
#include "features/product/data/repositories/product_repository.h"

// The pointer must not be null, as each method dereferences it without a check.
ProductRepository::ProductRepository(std::shared_ptr<ProductLocalDatasource> datasource)
    : datasource_(std::move(datasource)) {}

QFuture<ApiResult<ProductList>> ProductRepository::getProducts() { return datasource_->getProducts(); }

QFuture<ApiResult<qint64>> ProductRepository::addProduct(ProductModel product, QStringList characteristicIds) {
    return datasource_->addProduct(std::move(product), std::move(characteristicIds));
}

QFuture<ApiResult<int>> ProductRepository::updateProduct(ProductModel product, QStringList characteristicIds) {
    return datasource_->updateProduct(std::move(product), std::move(characteristicIds));
}

QFuture<bool> ProductRepository::isSkuTaken(QString sku, QString productId) {
    return datasource_->isSkuTaken(std::move(sku), std::move(productId));
}

QFuture<QString> ProductRepository::nextFreeSku() { return datasource_->nextFreeSku(); }

QFuture<bool> ProductRepository::isBarcodeTaken(QString barcode, QString productId) {
    return datasource_->isBarcodeTaken(std::move(barcode), std::move(productId));
}

QFuture<ApiResult<int>> ProductRepository::deleteProduct(QString productId) {
    return datasource_->deleteProduct(std::move(productId));
}

QFuture<ApiResult<QList<ProductCharacteristicValue>>> ProductRepository::getProductCharacteristicValues(
    QString productId) {
    return datasource_->getProductCharacteristicValues(std::move(productId));
}

QFuture<ApiResult<ProductCharacteristicValuesById>> ProductRepository::getProductsCharacteristicValues(
    QStringList productIds) {
    return datasource_->getProductsCharacteristicValues(std::move(productIds));
}
