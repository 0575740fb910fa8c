#include "core/widgets/report_sub_nav_chip.h"

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

ReportSubNavChip::ReportSubNavChip(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), selected_(selected) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

void ReportSubNavChip::setSelected(bool selected) {
    selected_ = selected;
    updateGeometry();
    update();
}

void ReportSubNavChip::setLabel(const QString& label) {
    setText(label);
    updateGeometry();
    update();
}

QFont ReportSubNavChip::labelFont() const { return AppFonts::ui(13, selected_ ? 600 : 400); }

QSize ReportSubNavChip::sizeHint() const {
    const QFontMetrics fm(labelFont());
    return {fm.horizontalAdvance(text()) + 32, 34};
}

void ReportSubNavChip::paintEvent(QPaintEvent*) {
    const AppThemeColors& c = ThemeContext::colors(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    if (selected_)
        painter.fillPath(path, withOpacity(c.primaryContainer, 0.12));
    else if (underMouse())
        painter.fillPath(path, withOpacity(c.onSurfaceVariant, 0.06));
    painter.setPen(QPen(selected_ ? c.primary : c.outlineVariant, 1));
    painter.drawPath(path);
    painter.setFont(labelFont());
    painter.setPen(selected_ ? c.primary : c.onSurfaceVariant);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
