#pragma once

#include "core/widgets/app_card.h"
#include "features/product/data/models/product_model.h"
#include "features/product/presentation/widgets/product_characteristic_chips.h"

#include <QList>

#include <functional>

class AppIconButton;
class AppLabel;
class StatusChip;
class ThumbnailView;

// What a products list row and a grid cell share: the product they show, its picture,
// name, SKU, category, stock and status, its view, edit and delete buttons and its
// characteristic chips. Each lays them out its own way. A card is made once and shown
// again for other products (bind), so typing a search makes no new widgets.
class ProductCardBase : public AppCard {
    Q_OBJECT
public:
    using IdAction = std::function<void(const QString& productId)>;
    using PickAction = std::function<void(const QString& productId, Qt::KeyboardModifiers modifiers)>;
    // What the buttons do, with the id of the product the card shows when clicked; onPick is
    // a click on the card itself with Ctrl or Shift held.
    struct Actions {
        IdAction onDelete;
        IdAction onEdit;
        IdAction onView;
        PickAction onPick;
    };

    const ProductModel& product() const { return product_; }
    // What the card shows of its product (ProductCardParts::displayKey).
    const QString& displayKey() const { return key_; }
    // Shows this product, or a new state of the one shown; chips holds its chips' data.
    void bind(const ProductModel& product, const ProductCharacteristicChips::Data& chips);
    // Chosen on the page: outlined and tinted in the primary colour.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    AppIconButton* viewButton() const { return buttons_[0]; }
    AppIconButton* editButton() const { return buttons_[1]; }
    AppIconButton* deleteButton() const { return buttons_[2]; }
    ProductCharacteristicChips* chips() const { return chips_; }
    ThumbnailView* picture() const { return picture_; }
    AppLabel* nameLabel() const { return name_; }
    AppLabel* skuLabel() const { return sku_; }
    AppLabel* categoryLabel() const { return category_; }
    AppLabel* stockLabel() const { return stock_; }
    StatusChip* statusChip() const { return status_; }

protected:
    ProductCardBase(Actions actions, QWidget* parent);

    // View, edit and delete for the product shown.
    QList<AppIconButton*> makeButtons(int iconSize, int padding, QWidget* parent);
    // What a subclass shows beyond the shared parts.
    virtual void bindMore(const ProductModel&) {}
    // What a subclass shows of being chosen beyond the outline.
    virtual void showSelected(bool) {}
    void mousePressEvent(QMouseEvent* event) override;

    // Made by the subclass before its first bind.
    ThumbnailView* picture_ = nullptr;
    AppLabel* name_ = nullptr;
    AppLabel* sku_ = nullptr;
    AppLabel* category_ = nullptr;
    AppLabel* stock_ = nullptr;
    StatusChip* status_ = nullptr;
    QList<AppIconButton*> buttons_;
    ProductCharacteristicChips* chips_ = nullptr;

private:
    Actions actions_;
    ProductModel product_;
    QString key_;
    bool selected_ = false;
};
