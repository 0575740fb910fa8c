#pragma once

#include "features/product/data/models/product_list.h"
#include "features/product/presentation/widgets/product_card_pool.h"
#include "features/product/presentation/widgets/product_characteristic_chips.h"
#include "features/product/presentation/widgets/product_grid_card.h"

#include <QScrollArea>

// One page of products as a grid of cards whose column count follows the width. Its cards
// are shown again for the products of the next page, filter or sort (ProductCardPool).
class ProductGrid : public QScrollArea {
    Q_OBJECT
public:
    // Every card is made with these.
    explicit ProductGrid(ProductCardBase::Actions actions, QWidget* parent = nullptr);

    // chips holds what the products without a card of their current state show.
    void setProducts(const ProductList& products, const ProductCharacteristicChips::Data& chips);
    // Whether the product's card shows it as it is now.
    bool hasCardFor(const ProductModel& product) const;

    static int columnsFor(int width);
    static qreal aspectRatioFor(int columns);
    int columns() const { return columns_; }
    QList<ProductGridCard*> cards() const { return order_; }
    // Every card made, shown or waiting.
    QList<ProductGridCard*> allCards() const { return pool_.all(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    ProductCardBase::Actions actions_;
    QWidget* content_;
    ProductCardPool<ProductGridCard> pool_;
    QList<ProductGridCard*> order_;
    int columns_ = 3;
};
