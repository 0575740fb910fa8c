#pragma once

#include "features/product/data/models/product_list.h"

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

    void setProducts(const ProductList& products);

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
