#include "features/product/presentation/widgets/product_grid_card.h"

#include "core/components/status_chip.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "features/product/presentation/widgets/product_card_parts.h"
#include "features/product/presentation/widgets/product_characteristic_chips.h"

#include "core/theme/app_theme.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
constexpr int kMarkSize = 22;
// From the picture's corner to the mark's.
constexpr int kMarkInset = 6;
}  // namespace

ProductGridCard::ProductGridCard(const ProductModel& product, const ProductCharacteristicChips::Data& chips,
                                 Actions actions, QWidget* parent)
    : ProductCardBase(std::move(actions), parent) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    pictureBox_ = ProductCardParts::picture(0, 90, 36, 8, body, &picture_);
    column->addWidget(pictureBox_);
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

    auto* mark = new DecoratedBox(
        [](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = AppTheme::colors().primary;
            d.border = AppTheme::colors().surface;
            d.borderWidth = 2;
            d.radii = CornerRadii::all(kMarkSize / 2.0);
            return d;
        },
        pictureBox_);
    mark->setFixedSize(kMarkSize, kMarkSize);
    auto* check = new MaterialIconView(QStringLiteral("check"), 16, &AppThemeColors::onPrimary, mark);
    check->setGeometry((kMarkSize - 16) / 2, (kMarkSize - 16) / 2, 16, 16);
    mark->hide();
    mark_ = mark;
    pictureBox_->installEventFilter(this);
    bind(product, chips);
}

void ProductGridCard::showSelected(bool selected) {
    mark_->setVisible(selected);
    if (selected) {
        placeMark();
        mark_->raise();
    }
}

bool ProductGridCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pictureBox_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        placeMark();
    return ProductCardBase::eventFilter(watched, event);
}

void ProductGridCard::placeMark() {
    const int width = pictureBox_->width();
    mark_->move(pictureBox_->layoutDirection() == Qt::RightToLeft ? width - kMarkInset - kMarkSize : kMarkInset,
                kMarkInset);
}
