#include "features/product/presentation/widgets/product_card_base.h"

#include "core/components/status_chip.h"
#include "core/format/status_type.h"
#include "core/state/blind_counts.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/thumbnail_view.h"
#include "features/product/presentation/widgets/product_card_parts.h"

#include "core/theme/app_theme.h"

#include <QApplication>
#include <QMouseEvent>

ProductCardBase::ProductCardBase(Actions actions, QWidget* parent)
    : AppCard(nullptr, parent), actions_(std::move(actions)) {
    setDecoration([this](const DecoratedBox& box) {
        const AppThemeColors& c = AppTheme::colors();
        AppDecorations::CardOptions o;
        o.context = &box;
        o.color = selected_ ? lerpColor(c.surface, c.primary, 0.08) : c.surface;
        o.radius = 8;
        o.borderColor = selected_ || box.isHovered() ? c.primary : c.cardBorder;
        BoxDecoration d = AppDecorations::card(o);
        if (selected_) d.borderWidth = 2;
        return d;
    });
    connect(&BlindCounts::instance(), &BlindCounts::changed, this, [this] {
        if (stock_) stock_->setText(ProductCardParts::stockText(product_));
        if (status_) status_->setVisible(!BlindCounts::instance().contains(product_.id));
    });
}

void ProductCardBase::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    showSelected(selected);
    update();
}

void ProductCardBase::mousePressEvent(QMouseEvent* event) {
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (event->button() != Qt::LeftButton || !held || !actions_.onPick) {
        AppCard::mousePressEvent(event);
        return;
    }
    event->accept();
    actions_.onPick(product_.id, held);
}

QList<AppIconButton*> ProductCardBase::makeButtons(int iconSize, int padding, QWidget* parent) {
    const auto forShown = [this](IdAction ProductCardBase::Actions::*which) {
        return [this, which] {
            if (const IdAction& action = actions_.*which) action(product_.id);
        };
    };
    return ProductCardParts::actions(iconSize, padding, forShown(&Actions::onView), forShown(&Actions::onEdit),
                                     forShown(&Actions::onDelete), parent);
}

void ProductCardBase::bind(const ProductModel& product, const ProductCharacteristicChips::Data& chips) {
    // A focused button would now act on another product than the one it was reached for.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused) && product.id != product_.id)
        focused->clearFocus();
    product_ = product;
    key_ = ProductCardParts::displayKey(product);
    picture_->setPath(product.imageUrl);
    name_->setText(product.name);
    sku_->setText(product.sku);
    category_->setText(ProductCardParts::categoryText(product));
    stock_->setText(ProductCardParts::stockText(product));
    status_->setStatus(StatusTypeLabel::label(product.status), product.status);
    // In or out of stock says something of the count a blind take hides.
    status_->setVisible(!BlindCounts::instance().contains(product.id));
    chips_->setProduct(chips, product.categoryId, product.id);
    bindMore(product);
}
