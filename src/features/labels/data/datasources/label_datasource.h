#pragma once

#include "core/utils/api_result.h"
#include "features/labels/domain/entities/label_layout.h"

#include <QFuture>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DatabaseService;
class ProductLocalDatasource;

namespace labels {

// A product found for the labels.
struct ProductMatch {
    QString productId;
    QString name;
    QString code;  // the barcode, else the SKU; empty without either
    double stock = 0;
};

struct CategoryChoice {
    qint64 id = 0;
    QString name;
};

// What labels show of products, read as they are now, and the in-store codes given to
// products without a barcode (written through the products' own data source).
class LabelDatasource {
public:
    LabelDatasource(std::shared_ptr<DatabaseService> database, std::shared_ptr<ProductLocalDatasource> products);

    // The products' names, prices and codes in the order asked; unknown ids are left out.
    // Failure: "Could not read the products for the labels".
    QFuture<ApiResult<std::vector<LabelItem>>> items(QStringList productIds);
    // Gives each listed product without a barcode the next in-store code; answers product
    // id -> code for those that got one.
    QFuture<ApiResult<QHash<QString, QString>>> giveInStoreCodes(QStringList productIds);

    // Products whose name, barcode or SKU holds the text, at most `most`: a barcode or SKU
    // that is the text first, then names that start with it, then names with a word that
    // starts with it, then the rest; by name within each. Failure: "Could not search the products".
    QFuture<ApiResult<std::vector<ProductMatch>>> search(QString text, int most);
    // Every product of the category, by name. Failure: "Could not read the category's products".
    QFuture<ApiResult<std::vector<ProductMatch>>> inCategory(qint64 categoryId);
    // The categories, by name. Failure: "Could not read the categories".
    QFuture<ApiResult<std::vector<CategoryChoice>>> categories();

private:
    std::shared_ptr<DatabaseService> database_;
    std::shared_ptr<ProductLocalDatasource> products_;
};

}  // namespace labels
