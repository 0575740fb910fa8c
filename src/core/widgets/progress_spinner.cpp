#include "core/widgets/progress_spinner.h"

#include <QPainter>

#include <cmath>

ProgressSpinner::ProgressSpinner(int diameter, qreal strokeWidth, const ThemeColor& color, QWidget* parent)
    : LoopingWidget(parent), diameter_(diameter), stroke_(strokeWidth), color_(color) {
    setFixedSize(diameter, diameter);
}

void ProgressSpinner::setColor(const ThemeColor& color) {
    color_ = color;
    update();
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal t = seconds(0.5);
    // the arc grows and shrinks every 1.33 s while the whole turns
    const qreal cycle = std::fmod(t / 1.333, 1.0);
    const qreal grow = cycle < 0.5 ? cycle * 2 : (1 - cycle) * 2;
    const qreal eased = grow * grow * (3 - 2 * grow);
    const qreal sweep = 20 + 250 * eased;
    const qreal rotation = std::fmod(t * 300.0 + cycle * 160.0 + (cycle >= 0.5 ? 250 * (1 - eased) : 0), 360.0);
    const qreal inset = stroke_ / 2;
    QRectF arc = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPen pen(color_.resolve(), stroke_);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.drawArc(arc, static_cast<int>((90 - rotation) * 16), static_cast<int>(-sweep * 16));
}
