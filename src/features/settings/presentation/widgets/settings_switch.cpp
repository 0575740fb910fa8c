#include "features/settings/presentation/widgets/settings_switch.h"

#include "core/theme/app_theme.h"

#include <QPainter>

namespace settings {

SettingsSwitch::SettingsSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    const AppThemeColors& c = ThemeContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    QColor fill = isChecked() ? c.primary : c.surfaceContainerHighest;
    QColor thumb = isChecked() ? c.onPrimary : c.outline;
    if (!isEnabled()) {
        fill = withOpacity(fill, 0.38);
        thumb = withOpacity(thumb, 0.6);
    }
    painter.setPen(isChecked() ? Qt::NoPen : QPen(c.outline, 1.5));
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);
    const qreal d = track.height() - 8;
    // The thumb sits at the trailing end while on, as the reading direction has it.
    const bool atRight = isChecked() != (layoutDirection() == Qt::RightToLeft);
    const qreal x = atRight ? track.right() - 4 - d : track.left() + 4;
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumb);
    painter.drawEllipse(QRectF(x, track.top() + 4, d, d));
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(c.primary, 0.5), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius + 1, radius + 1);
    }
}

}  // namespace settings
