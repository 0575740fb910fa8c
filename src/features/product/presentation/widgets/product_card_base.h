#pragma once

#include "core/widgets/app_card.h"
#include "features/product/data/models/product_model.h"
#include "features/product/presentation/widgets/product_characteristic_chips.h"

#include <QList>

class AppIconButton;

// What a products list row and a grid cell share: the product they show, its view, edit
// and delete buttons and its characteristic chips. Each lays them out its own way.
class ProductCardBase : public AppCard {
    Q_OBJECT
public:
    const ProductModel& product() const { return product_; }
    AppIconButton* viewButton() const { return buttons_[0]; }
    AppIconButton* editButton() const { return buttons_[1]; }
    AppIconButton* deleteButton() const { return buttons_[2]; }
    ProductCharacteristicChips* chips() const { return chips_; }

protected:
    ProductCardBase(const ProductModel& product, QWidget* parent) : AppCard(nullptr, parent), product_(product) {}

    ProductModel product_;
    QList<AppIconButton*> buttons_;
    ProductCharacteristicChips* chips_ = nullptr;
};
