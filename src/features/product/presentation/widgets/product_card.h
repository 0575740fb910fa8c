#pragma once

#include "features/product/presentation/widgets/product_card_base.h"

class AppLabel;

// One row of the products list: picture, name, then SKU, barcode, category and chips on one
// line; the selling price; the stock with its status; the view, edit and delete buttons.
// The buttons only call the given actions.
class ProductCard : public ProductCardBase {
    Q_OBJECT
public:
    ProductCard(const ProductModel& product, const ProductCharacteristicChips::Data& chips, Actions actions,
                QWidget* parent = nullptr);

    AppLabel* priceLabel() const { return price_; }
    // Hidden when the product has no barcode.
    AppLabel* barcodeLabel() const { return barcode_; }

protected:
    void bindMore(const ProductModel& product) override;

private:
    AppLabel* price_ = nullptr;
    AppLabel* barcode_ = nullptr;
};
