#pragma once

#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/domain/entities/characteristics_form_context.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QWidget>

#include <optional>

class WrapLayout;

// Up to maxChips of a product's characteristic values as small chips, required ones
// first, made complete from data read beforehand: a card never shows and then grows its
// chips. Nothing shows (and no space is taken) after a failed read or without values.
class ProductCharacteristicChips : public QWidget {
    Q_OBJECT
public:
    // What the chips of a set of products show.
    struct Data {
        // By category id; nullopt when the category could not be read.
        QHash<qint64, std::optional<CharacteristicsFormContext>> contexts;
        // Empty for every product when the values could not be read.
        ProductCharacteristicValuesById values;
    };

    // The products' values in one query, and their categories' characteristics, which
    // are read once per process and shared by every later load.
    static QCoro::Task<Data> load(QList<ProductModel> products);

    ProductCharacteristicChips(const Data& data, qint64 categoryId, QString productId, int maxChips = 3,
                               QWidget* parent = nullptr);

    // The chips of another product (a card shown again for it).
    void setProduct(const Data& data, qint64 categoryId, QString productId);

    QString productId() const { return productId_; }
    int chipCount() const { return int(texts_.size()); }
    QStringList chipTexts() const { return texts_; }

    // Forgets every category's characteristics (tests run against fresh databases).
    static void resetCategoryCache();
    // How many category loads were started since the last reset.
    static int categoryLoadCount();

private:
    WrapLayout* flow_;
    int maxChips_;
    QString productId_;
    QStringList texts_;
    // What each chip shows (CharacteristicDisplayValue::widgetKey), in the flow's order.
    QStringList keys_;
};
