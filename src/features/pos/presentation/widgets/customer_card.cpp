#include "features/pos/presentation/widgets/customer_card.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "features/pos/presentation/widgets/pos_theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos {

CustomerCard::CustomerCard(const QString& name, std::function<void()> onEdit, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    icon_ = new QLabel(this);
    icon_->setFixedSize(40, 40);
    icon_->setAlignment(Qt::AlignCenter);
    row->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = new QLabel(name, this);
    hint_ = new QLabel(trKey("pos.cart.addToLoyaltyProgram"), this);
    texts->addWidget(name_);
    texts->addWidget(hint_);
    row->addLayout(texts, 1);
    edit_ = new QPushButton(trKey("pos.cart.editCustomer"), this);
    edit_->setCursor(Qt::PointingHandCursor);
    edit_->setFlat(true);
    if (onEdit) {
        connect(edit_, &QPushButton::clicked, this, std::move(onEdit));
    } else {
        // No customer records yet: say so rather than offer a button that does nothing.
        edit_->setEnabled(false);
        edit_->setToolTip(trKey("pos.cart.editCustomerUnavailable"));
    }
    row->addWidget(edit_);
    restyle();
    AppTheme::onChange(this, [this] { restyle(); });
}

void CustomerCard::setCompact(bool compact) {
    layout()->setContentsMargins(16, compact ? 6 : 14, 16, compact ? 6 : 14);
    icon_->setFixedSize(compact ? QSize(32, 32) : QSize(40, 40));
    hint_->setVisible(!compact);
}

void CustomerCard::restyle() {
    const auto& colors = PosThemeContext::posColors(this);
    icon_->setPixmap(MaterialIcons::pixmap(QStringLiteral("person_add"), colors.accent, 22));
    icon_->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(css(colors.accentSoft)));
    name_->setStyleSheet(QStringLiteral("color: %1; font-weight: 700; font-size: 14px;").arg(css(colors.textPrimary)));
    hint_->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(css(colors.textMuted)));
    edit_->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; background: transparent; font-weight: 600; "
                       "padding: 4px 8px; min-height: 0; } QPushButton:hover { background: %2; border-radius: 6px; } "
                       "QPushButton:disabled { color: %3; }")
            .arg(css(colors.accent), css(colors.accentSoft), css(colors.textMuted)));
    update();
}

void CustomerCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - 1, width(), 1), PosThemeContext::posColors(this).border);
}

}  // namespace pos
