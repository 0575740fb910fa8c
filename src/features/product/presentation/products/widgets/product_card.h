#pragma once

#include "features/product/presentation/products/widgets/product_card_base.h"

#include <functional>

// One row of the products list: picture, name and status, SKU, category, chips, stock
// and the view, edit and delete buttons. The buttons only call the given actions.
class ProductCard : public ProductCardBase {
    Q_OBJECT
public:
    ProductCard(const ProductModel& product, const ProductCharacteristicChips::Data& chips,
                std::function<void()> onDelete, std::function<void()> onEdit, std::function<void()> onView,
                QWidget* parent = nullptr);
};
