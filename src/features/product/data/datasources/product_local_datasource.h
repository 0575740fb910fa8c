#pragma once

#include "core/utils/api_result.h"
#include "features/product/data/models/product_list.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DatabaseService;
namespace SQLite {
class Database;
}

// Characteristic values by product id; a product without values has no entry.
using ProductCharacteristicValuesById = QHash<QString, QList<ProductCharacteristicValue>>;

// The catalogue's pattern is the prefix most of its codes share before their closing
// digits ("SKU-0041" -> "SKU-", 4 digits); the next code is the highest number there plus
// one, as wide as the widest, skipping codes taken. A catalogue without such codes starts
// at "PRD-0001".
QString nextSkuInPattern(const QStringList& skus);
// The same for a till of a shop (its code given): the code starts with the till's code
// ("T2-PRD-0001"), so no two tills give one code. It continues the till's own codes, or, before
// its first, the catalogue's pattern as the codes read without another till's code in front.
QString nextSkuInPattern(const QStringList& skus, const QString& tillCode);

// SQL access of products and their characteristic values; every call runs on the
// database worker, and every write of a product and its values is one transaction.
class ProductLocalDatasource {
public:
    explicit ProductLocalDatasource(std::shared_ptr<DatabaseService> database);

    // Every product, newest first, with the category and unit names joined in.
    // Failure: "Could not find products" (nothing of a partly read list). While nothing
    // has been written to the database since the last read and someone still holds that
    // read's list, it is answered again (the same shared list).
    QFuture<ApiResult<ProductList>> getProducts();
    // Inserts the row and saves its characteristic values; answers the SQLite row id.
    // characteristicIds: the characteristics assigned to the product's category.
    QFuture<ApiResult<qint64>> addProduct(ProductModel product, QStringList characteristicIds);
    // Updates everything but the stock and the creation time, and saves the values;
    // answers the changed-row count (0 for an unknown id).
    QFuture<ApiResult<int>> updateProduct(ProductModel product, QStringList characteristicIds);
    // Whether another product holds this exact (trimmed) SKU / barcode. A blank text is
    // never taken. Database errors fail the future.
    QFuture<bool> isSkuTaken(QString sku, QString productId);
    QFuture<bool> isBarcodeTaken(QString barcode, QString productId);
    // The next free code in the catalogue's SKU pattern (nextSkuInPattern), carrying the till's
    // code when it has joined a shop. Database errors fail the future.
    QFuture<QString> nextFreeSku();
    // Gives each listed product that has no barcode the code `next` answers (called on the
    // database worker, inside the write's transaction), one transaction for them all;
    // answers product id -> the code it got. Products with a barcode keep it.
    using NextBarcode = std::function<QString(SQLite::Database&)>;
    QFuture<ApiResult<QHash<QString, QString>>> assignBarcodes(QStringList productIds, NextBarcode next);
    // Refused with a count message while sale lines refer to the product; answers the
    // deleted-row count.
    QFuture<ApiResult<int>> deleteProduct(QString productId);
    // Failure: "Could not load product characteristics".
    QFuture<ApiResult<QList<ProductCharacteristicValue>>> getProductCharacteristicValues(QString productId);
    // The values of several products, read in one statement (the cards of a page).
    // Failure: "Could not load product characteristics".
    QFuture<ApiResult<ProductCharacteristicValuesById>> getProductsCharacteristicValues(QStringList productIds);

    // The picture files named by up to `rows` products after the row id `after`, in row id
    // order, read when the worker has nothing else to do (runWhenFree): a catalogue is read
    // in such parts so that a sale never waits behind all of it. Database errors fail the
    // future.
    struct PicturePart {
        QStringList pictures;
        qint64 last = 0;   // the row id to read on from
        bool end = false;  // no products after this part
    };
    QFuture<PicturePart> picturesAfter(qint64 after, int rows);

private:
    struct ListCache;

    std::shared_ptr<DatabaseService> database_;
    std::shared_ptr<ListCache> listCache_;  // used on the database worker only
};
