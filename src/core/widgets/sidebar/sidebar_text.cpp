#include "core/widgets/sidebar/sidebar_text.h"

#include <QFontMetrics>
#include <QPainter>

SidebarText::SidebarText(const QFont& font, const ThemeColor& color, QWidget* parent) : QWidget(parent), color_(color) {
    setFont(font);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void SidebarText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void SidebarText::setColor(const ThemeColor& color) {
    color_ = color;
    update();
}

QSize SidebarText::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_), metrics.height()};
}

QSize SidebarText::minimumSizeHint() const { return {0, QFontMetrics(font()).height()}; }

void SidebarText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setLayoutDirection(layoutDirection());
    painter.setPen(color_.resolve());
    const QString shown = QFontMetrics(font()).elidedText(text_, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine, shown);
}
