#pragma once

#include "features/product/data/models/product_list.h"
#include "features/product/presentation/widgets/product_characteristic_chips.h"

#include <QHash>
#include <QScrollArea>

#include <functional>

class ProductGridCard;

// One page of products as a grid of cards whose column count follows the width.
// Cards are kept by product id across page, filter and sort changes.
class ProductGrid : public QScrollArea {
    Q_OBJECT
public:
    using IdAction = std::function<void(const QString& productId)>;

    ProductGrid(IdAction onDelete, IdAction onEdit, IdAction onView, QWidget* parent = nullptr);

    // chips holds what the products without a card of their current state show.
    void setProducts(const ProductList& products, const ProductCharacteristicChips::Data& chips);
    // Whether the product's card shows it as it is now.
    bool hasCardFor(const ProductModel& product) const;

    static int columnsFor(int width);
    static qreal aspectRatioFor(int columns);
    int columns() const { return columns_; }
    QList<ProductGridCard*> cards() const { return order_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    IdAction onDelete_, onEdit_, onView_;
    QWidget* content_;
    QHash<QString, ProductGridCard*> byId_;
    QHash<QString, QString> keys_;
    QList<ProductGridCard*> order_;
    int columns_ = 3;
};
