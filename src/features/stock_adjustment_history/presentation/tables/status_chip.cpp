#include "features/stock_adjustment_history/presentation/tables/status_chip.h"

#include "core/theme/app_text_styles.h"
#include "features/stock_adjustment_history/presentation/widgets/history_format.h"

#include <QFontMetrics>
#include <QPainter>

namespace stock_adjustment_history {

StatusChip::StatusChip(AdjustmentStatus status, bool compact, QWidget* parent)
    : QWidget(parent), status_(status), compact_(compact) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setStatus(status);
}

void StatusChip::setStatus(AdjustmentStatus status) {
    status_ = status;
    setToolTip(text());
    updateGeometry();
    update();
}

QString StatusChip::text() const { return label(status_).toUpper(); }

QFont StatusChip::chipFont() const {
    QFont font = AppFonts::ui(compact_ ? 10 : 11, 700);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

QSize StatusChip::sizeHint() const {
    const QFontMetrics metrics(chipFont());
    // the pill's rounding needs more room at the ends than above and below
    const int sidePadding = padding() + (compact_ ? 6 : 8);
    return {metrics.horizontalAdvance(text()) + 2 * sidePadding, metrics.height() + 2 * padding()};
}

void StatusChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const StatusColors colors = statusColors(status_);
    const QSize hint = sizeHint();
    QRectF box(QPointF(0, (height() - hint.height()) / 2.0), QSizeF(qMin(width(), hint.width()), hint.height()));
    if (layoutDirection() == Qt::RightToLeft) box.moveRight(width());
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.background);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(colors.text);
    painter.setFont(chipFont());
    painter.drawText(box, Qt::AlignCenter, text());
}

}  // namespace stock_adjustment_history
