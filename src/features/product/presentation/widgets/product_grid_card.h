#pragma once

#include "features/product/presentation/widgets/product_card_base.h"

// One cell of the products grid: the same facts as a list row, stacked, and a check mark
// over the picture's corner while the product is chosen.
class ProductGridCard : public ProductCardBase {
    Q_OBJECT
public:
    ProductGridCard(const ProductModel& product, const ProductCharacteristicChips::Data& chips, Actions actions,
                    QWidget* parent = nullptr);

    QWidget* checkMark() const { return mark_; }

protected:
    void showSelected(bool selected) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeMark();

    QWidget* pictureBox_;
    QWidget* mark_;
};
