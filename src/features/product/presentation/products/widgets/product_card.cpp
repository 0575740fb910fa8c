#include "features/product/presentation/products/widgets/product_card.h"

#include "core/components/status_chip.h"
#include "core/components/status_type.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "features/product/presentation/products/widgets/product_card_parts.h"
#include "features/product/presentation/products/widgets/product_characteristic_chips.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ProductCard::ProductCard(const ProductModel& product, const ProductCharacteristicChips::Data& chips,
                         std::function<void()> onDelete, std::function<void()> onEdit, std::function<void()> onView,
                         QWidget* parent)
    : ProductCardBase(product, parent) {
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(0);
    row->addWidget(ProductCardParts::picture(product, 48, 48, 40, 4, body), 0, Qt::AlignTop);
    row->addSpacing(16);

    auto* details = new QVBoxLayout;
    details->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(ProductCardParts::name(product, 14, body), 1);
    top->addWidget(new StatusChip(StatusTypeLabel::label(product.status), product.status, body));
    details->addLayout(top);
    details->addSpacing(4);
    details->addWidget(ProductCardParts::sku(product, 13, body));
    details->addWidget(ProductCardParts::category(product, body));
    details->addSpacing(6);
    chips_ = new ProductCharacteristicChips(chips, product.categoryId, product.id, 3, body);
    details->addWidget(chips_);
    row->addLayout(details, 1);
    row->addSpacing(16);

    auto* end = new QVBoxLayout;
    end->setSpacing(8);
    auto* stock = ProductCardParts::stock(product, 14, body);
    stock->setAlignment(Qt::AlignTrailing);
    stock->setMinimumWidth(stock->sizeHint().width());
    end->addWidget(stock, 0, Qt::AlignTrailing);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons_ = ProductCardParts::actions(20, 6, onView, onEdit, onDelete, body);
    for (auto* b : buttons_) buttons->addWidget(b);
    end->addLayout(buttons);
    end->addStretch(1);
    row->addLayout(end);
    setChild(body);
}
