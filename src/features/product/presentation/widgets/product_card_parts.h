#pragma once

#include "features/product/data/models/product_model.h"

#include <functional>

class AppIconButton;
class AppLabel;
class QWidget;
class ThumbnailView;

// Pieces shared by the list row and the grid card.
namespace ProductCardParts {

// The pieces are made empty; a card fills them with its product (and again with the next).

// A tinted box for the picture, or the inventory icon while there is none; *view draws it.
QWidget* picture(int width, int height, int iconSize, qreal radius, QWidget* parent, ThumbnailView** view);
AppLabel* name(qreal size, QWidget* parent);
AppLabel* sku(qreal size, QWidget* parent);
AppLabel* category(QWidget* parent);
AppLabel* barcode(QWidget* parent);
AppLabel* stock(qreal size, QWidget* parent);
QString categoryText(const ProductModel& product);
QString stockText(const ProductModel& product);
// "12.0" for whole numbers, "2.5" otherwise.
QString stockNumberText(double value);
// View, edit and delete, in this order.
QList<AppIconButton*> actions(int iconSize, int padding, const std::function<void()>& onView,
                              const std::function<void()>& onEdit, const std::function<void()>& onDelete,
                              QWidget* parent);
// What the card shows of the product: equal keys need no rebuilt card.
QString displayKey(const ProductModel& product);

}  // namespace ProductCardParts
