#include "features/reports/presentation/widgets/report_kit_button.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/material_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace reports {

namespace {
constexpr int kIcon = 16;
constexpr int kPadding = 10;
QFont buttonFont() { return AppFonts::ui(13, 600); }
}  // namespace

ReportKitButton::ReportKitButton(const QString& label, const QString& icon, const ThemeColor& color,
                                 std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), color_(color) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ReportKitButton::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void ReportKitButton::setLabel(const QString& label) {
    setText(label);
    updateGeometry();
    update();
}

void ReportKitButton::setBorderColor(const ThemeColor& color) {
    border_ = color;
    update();
}

QSize ReportKitButton::sizeHint() const {
    const QFontMetrics fm(buttonFont());
    int width = 2 * kPadding + fm.horizontalAdvance(text());
    if (!icon_.isEmpty()) width += kIcon + (text().isEmpty() ? 0 : 6);
    return {qMax(minSide_, width), qMax(minSide_, 32)};
}

void ReportKitButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ReportKitButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ReportKitButton::paintEvent(QPaintEvent*) {
    const AppThemeColors& colors = ThemeContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 6, 6);
    QColor fg = color_.resolve(colors);
    if (selected_) {
        painter.fillPath(path, colors.primary);
        fg = colors.onPrimary;
    } else {
        if (hovered_ && isEnabled()) painter.fillPath(path, withOpacity(fg, 0.08));
        QColor border = border_.isValid() ? border_.resolve(colors) : fg;
        if (!isEnabled()) border = withOpacity(border, 0.4);
        painter.setPen(QPen(border, 1));
        painter.drawPath(path);
    }
    if (!isEnabled()) fg = withOpacity(fg, 0.4);
    const QFontMetrics fm(buttonFont());
    const int textWidth = fm.horizontalAdvance(text());
    const bool hasIcon = !icon_.isEmpty();
    const int contentWidth = textWidth + (hasIcon ? kIcon + (text().isEmpty() ? 0 : 6) : 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = (width() - contentWidth) / 2;
    if (hasIcon) {
        const int iconX = rtl ? x + contentWidth - kIcon : x;
        MaterialIcons::paint(painter, QRectF(iconX, (height() - kIcon) / 2.0, kIcon, kIcon), icon_, fg, kIcon);
        if (!rtl) x += kIcon + 6;
    }
    painter.setFont(buttonFont());
    painter.setPen(fg);
    painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace reports
