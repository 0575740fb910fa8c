#include "features/product/presentation/widgets/product_grid_card.h"

#include "core/components/status_chip.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "features/product/presentation/widgets/product_card_parts.h"
#include "features/product/presentation/widgets/product_characteristic_chips.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ProductGridCard::ProductGridCard(const ProductModel& product, const ProductCharacteristicChips::Data& chips,
                                 Actions actions, QWidget* parent)
    : ProductCardBase(std::move(actions), parent) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    column->addWidget(ProductCardParts::picture(0, 90, 36, 8, body, &picture_));
    column->addSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    name_ = ProductCardParts::name(13, body);
    top->addWidget(name_, 1);
    buttons_ = makeButtons(16, 6, body);
    for (auto* b : buttons_) top->addWidget(b);
    column->addLayout(top);
    sku_ = ProductCardParts::sku(11, body);
    column->addWidget(sku_);
    column->addSpacing(2);
    category_ = ProductCardParts::category(body);
    column->addWidget(category_);
    column->addSpacing(6);
    auto* statusRow = new QHBoxLayout;
    status_ = new StatusChip(QString(), product.status, body);
    statusRow->addWidget(status_);
    statusRow->addStretch(1);
    stock_ = ProductCardParts::stock(12, body);
    statusRow->addWidget(stock_);
    column->addLayout(statusRow);
    column->addSpacing(6);
    chips_ = new ProductCharacteristicChips({}, 0, QString(), 3, body);
    column->addWidget(chips_);
    column->addStretch(1);
    setChild(body);
    bind(product, chips);
}
