#pragma once

#include "features/product/data/models/product_model.h"

#include <functional>

class AppIconButton;
class AppLabel;
class QWidget;

// Pieces shared by the list row and the grid card.
namespace ProductCardParts {

// The picture, or the inventory icon on a tinted box.
QWidget* picture(const ProductModel& product, int width, int height, int iconSize, qreal radius, QWidget* parent);
AppLabel* name(const ProductModel& product, qreal size, QWidget* parent);
AppLabel* sku(const ProductModel& product, qreal size, QWidget* parent);
AppLabel* category(const ProductModel& product, QWidget* parent);
// The barcode, hidden when the product has none.
AppLabel* barcode(const ProductModel& product, QWidget* parent);
AppLabel* stock(const ProductModel& product, qreal size, QWidget* parent);
// "12.0" for whole numbers, "2.5" otherwise.
QString stockNumberText(double value);
// View, edit and delete, in this order.
QList<AppIconButton*> actions(int iconSize, int padding, const std::function<void()>& onView,
                              const std::function<void()>& onEdit, const std::function<void()>& onDelete,
                              QWidget* parent);
// What the card shows of the product: equal keys need no rebuilt card.
QString displayKey(const ProductModel& product);

}  // namespace ProductCardParts
