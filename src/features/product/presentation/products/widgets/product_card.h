#pragma once

#include "core/widgets/app_card.h"
#include "features/product/data/models/product_model.h"

#include <functional>

class AppIconButton;
class ProductCharacteristicChips;

// One row of the products list: picture, name and status, SKU, category, chips, stock
// and the view, edit and delete buttons. The buttons only call the given actions.
class ProductCard : public AppCard {
    Q_OBJECT
public:
    ProductCard(const ProductModel& product, std::function<void()> onDelete, std::function<void()> onEdit,
                std::function<void()> onView, QWidget* parent = nullptr);

    const ProductModel& product() const { return product_; }
    AppIconButton* viewButton() const { return buttons_[0]; }
    AppIconButton* editButton() const { return buttons_[1]; }
    AppIconButton* deleteButton() const { return buttons_[2]; }
    ProductCharacteristicChips* chips() const { return chips_; }

private:
    ProductModel product_;
    QList<AppIconButton*> buttons_;
    ProductCharacteristicChips* chips_;
};
