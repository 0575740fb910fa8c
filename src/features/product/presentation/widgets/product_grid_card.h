#pragma once

#include "features/product/presentation/widgets/product_card_base.h"

// One cell of the products grid: the same facts as a list row, stacked.
class ProductGridCard : public ProductCardBase {
    Q_OBJECT
public:
    ProductGridCard(const ProductModel& product, const ProductCharacteristicChips::Data& chips, Actions actions,
                    QWidget* parent = nullptr);
};
