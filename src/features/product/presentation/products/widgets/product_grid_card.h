#pragma once

#include "core/widgets/app_card.h"
#include "features/product/data/models/product_model.h"

#include <functional>

class AppIconButton;
class ProductCharacteristicChips;

// One cell of the products grid: the same facts as a list row, stacked.
class ProductGridCard : public AppCard {
    Q_OBJECT
public:
    ProductGridCard(const ProductModel& product, std::function<void()> onDelete, std::function<void()> onEdit,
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
