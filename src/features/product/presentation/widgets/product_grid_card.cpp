#include "features/product/presentation/widgets/product_grid_card.h"

#include "core/components/status_chip.h"
#include "core/format/status_type.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "features/product/presentation/widgets/product_card_parts.h"
#include "features/product/presentation/widgets/product_characteristic_chips.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ProductGridCard::ProductGridCard(const ProductModel& product, const ProductCharacteristicChips::Data& chips,
                                 std::function<void()> onDelete, std::function<void()> onEdit,
                                 std::function<void()> onView, QWidget* parent)
    : ProductCardBase(product, parent) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    column->addWidget(ProductCardParts::picture(product, 0, 90, 36, 8, body));
    column->addSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    top->addWidget(ProductCardParts::name(product, 13, body), 1);
    buttons_ = ProductCardParts::actions(16, 6, onView, onEdit, onDelete, body);
    for (auto* b : buttons_) top->addWidget(b);
    column->addLayout(top);
    column->addWidget(ProductCardParts::sku(product, 11, body));
    column->addSpacing(2);
    column->addWidget(ProductCardParts::category(product, body));
    column->addSpacing(6);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(new StatusChip(StatusTypeLabel::label(product.status), product.status, body));
    statusRow->addStretch(1);
    statusRow->addWidget(ProductCardParts::stock(product, 12, body));
    column->addLayout(statusRow);
    column->addSpacing(6);
    chips_ = new ProductCharacteristicChips(chips, product.categoryId, product.id, 3, body);
    column->addWidget(chips_);
    column->addStretch(1);
    setChild(body);
}
