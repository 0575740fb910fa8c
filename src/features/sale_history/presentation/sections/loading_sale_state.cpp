#include "features/sale_history/presentation/sections/loading_sale_state.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace sale_history {

namespace {
// The sales table's columns, as bar widths.
constexpr int kBarWidths[] = {50, 100, 10, 10, 40, 20, 20};
}  // namespace

SalesLoadingState::SalesLoadingState(QWidget* parent) : QWidget(parent) {
    pulse_ = new QVariantAnimation(this);
    pulse_->setDuration(2800);
    pulse_->setStartValue(0.4);
    pulse_->setKeyValueAt(0.5, 1.0);
    pulse_->setEndValue(0.4);
    pulse_->setEasingCurve(QEasingCurve::InOutSine);
    pulse_->setLoopCount(-1);
    connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        opacity_ = value.toReal();
        update();
    });
    AppMotion::start(pulse_);
}

bool SalesLoadingState::isPulsing() const { return pulse_->state() == QAbstractAnimation::Running; }

void SalesLoadingState::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    const AppThemeColors& colors = AppTheme::colors();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.cardBorder);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto place = [&](QRectF box) {
        if (rtl) box.moveLeft(width() - box.right());
        return box;
    };
    for (int i = 0; i < 5; ++i) painter.drawRoundedRect(place(QRectF(i * 258, 0, 250, 50)), 12, 12);
    painter.drawRoundedRect(QRectF(0, 66, width(), 56), 12, 12);

    const QRectF table(0, 138, width(), std::max(0, height() - 138));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colors.cardBorder, 1));
    painter.drawRoundedRect(table.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    const qreal total = 250;
    const qreal inner = table.width() - 32 - 6 * 12;
    const qreal rowHeight = std::max<qreal>(28, (table.height() - 44) / 8.0);
    painter.setBrush(colors.cardBorder);
    for (int line = 0; line < 9; ++line) {
        const qreal top = line == 0 ? table.top() + 16 : table.top() + 44 + (line - 1) * rowHeight + rowHeight / 2 - 6;
        if (top + 12 > table.bottom()) break;
        qreal x = table.left() + 16;
        for (int width : kBarWidths) {
            const qreal cell = inner * width / total;
            painter.setPen(Qt::NoPen);
            painter.drawRoundedRect(place(QRectF(x, top, cell * 0.7, line == 0 ? 10 : 12)), 4, 4);
            x += cell + 12;
        }
        if (line > 0 && line < 8) {
            painter.setPen(QPen(colors.cardBorder, 1));
            const qreal divider = table.top() + 44 + line * rowHeight;
            painter.drawLine(QPointF(table.left(), divider), QPointF(table.right(), divider));
        }
    }
}

}  // namespace sale_history
