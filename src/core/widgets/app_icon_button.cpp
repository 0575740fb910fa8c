#include "core/widgets/app_icon_button.h"

#include "core/theme/material_icons.h"

#include <QEvent>
#include <QPainter>

AppIconButton::AppIconButton(const QString& iconName, int iconSize, const ThemeColor& color, QWidget* parent)
    : QAbstractButton(parent), icon_(iconName), size_(iconSize), color_(color) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void AppIconButton::setIconName(const QString& name) {
    icon_ = name;
    update();
}

void AppIconButton::setColor(const ThemeColor& color) {
    color_ = color;
    update();
}

void AppIconButton::setIconSize(int size) {
    size_ = size;
    updateGeometry();
    update();
}

void AppIconButton::setPadding(int padding) {
    padding_ = padding;
    updateGeometry();
    update();
}

void AppIconButton::setCornerRadius(qreal radius) {
    radius_ = radius;
    update();
}

QSize AppIconButton::sizeHint() const { return QSize(size_ + 2 * padding_, size_ + 2 * padding_); }

bool AppIconButton::event(QEvent* event) {
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
    return QAbstractButton::event(event);
}

void AppIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fg = color_.resolve();
    qreal overlay = 0;
    if (isEnabled()) {
        if (isDown()) {
            overlay = 0.12;
        } else if (hasFocus()) {
            overlay = 0.12;
        } else if (underMouse()) {
            overlay = 0.08;
        }
    }
    if (overlay > 0) {
        const QColor base = highlight_.isValid() ? highlight_.resolve() : fg;
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(base, overlay));
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (radius_ < 0) {
            painter.drawEllipse(r);
        } else {
            painter.drawRoundedRect(r, radius_, radius_);
        }
    }
    MaterialIcons::paint(painter, rect(), icon_, isEnabled() ? fg : withOpacity(fg, 0.38), size_);
}
