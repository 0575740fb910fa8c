#include "core/widgets/app_animation.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal kPi = 3.14159265358979323846;

qreal easeInOut(qreal x) { return 0.5 - 0.5 * std::cos(kPi * x); }
}  // namespace

AppAnimation::AppAnimation(Kind kind, QWidget* parent) : LoopingWidget(parent), kind_(kind) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize AppAnimation::sizeHint() const { return kind_ == Kind::notFound ? QSize(220, 180) : QSize(120, 60); }

void AppAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFrame(painter, rect(), seconds(0.6));
}

void AppAnimation::paintFrame(QPainter& painter, const QRectF& rect, qreal t) const {
    if (kind_ == Kind::notFound) {
        paintNotFound(painter, rect, t);
    } else {
        paintLoading(painter, rect, t);
    }
}

void AppAnimation::paintLoading(QPainter& painter, const QRectF& rect, qreal t) const {
    const AppThemeColors& c = AppTheme::colors();
    const qreal unit = qMin(rect.width() / 6.0, rect.height() / 2.0);
    const qreal r = unit * 0.5;
    const QPointF centre = rect.center();
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        // each dot rises and brightens in turn over a 1.2 s cycle
        const qreal phase = std::fmod(t / 1.2 - i * 0.16 + 1.0, 1.0);
        const qreal wave = phase < 0.5 ? std::sin(phase * 2 * kPi) : 0.0;
        const qreal lift = wave * unit * 0.45;
        QColor color = lerpColor(c.primaryLight, c.primary, wave);
        painter.setBrush(color);
        const QPointF p(centre.x() + (i - 1) * unit * 1.6, centre.y() - lift);
        painter.drawEllipse(p, r * (0.85 + 0.15 * wave), r * (0.85 + 0.15 * wave));
    }
    painter.restore();
}

void AppAnimation::paintNotFound(QPainter& painter, const QRectF& rect, qreal t) const {
    const AppThemeColors& c = AppTheme::colors();
    // drawn on a 220 x 180 canvas, scaled to fit
    const qreal scale = qMin(rect.width() / 220.0, rect.height() / 180.0);
    painter.save();
    painter.translate(rect.center());
    painter.scale(scale, scale);
    painter.translate(-110, -90);

    // floor shadow
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(c.onSurface, 0.06));
    painter.drawEllipse(QPointF(110, 160), 78, 9);

    // the open, empty box
    const QColor face = c.surfaceContainerHigh;
    const QColor side = c.surfaceContainerHighest;
    const QColor edge = c.outline;
    QPen outline(withOpacity(edge, 0.55), 2.2);
    outline.setJoinStyle(Qt::RoundJoin);
    painter.setPen(outline);
    QPainterPath back;
    back.moveTo(60, 92);
    back.lineTo(110, 72);
    back.lineTo(160, 92);
    back.lineTo(110, 112);
    back.closeSubpath();
    painter.setBrush(withOpacity(c.onSurface, 0.10));
    painter.drawPath(back);
    QPainterPath left;
    left.moveTo(60, 92);
    left.lineTo(110, 112);
    left.lineTo(110, 156);
    left.lineTo(60, 136);
    left.closeSubpath();
    painter.setBrush(side);
    painter.drawPath(left);
    QPainterPath right;
    right.moveTo(160, 92);
    right.lineTo(110, 112);
    right.lineTo(110, 156);
    right.lineTo(160, 136);
    right.closeSubpath();
    painter.setBrush(face);
    painter.drawPath(right);
    // flaps, moving gently
    const qreal flap = std::sin(t * 2 * kPi / 2.4) * 3;
    QPainterPath leftFlap;
    leftFlap.moveTo(60, 92);
    leftFlap.lineTo(110, 112);
    leftFlap.lineTo(92, 128 + flap);
    leftFlap.lineTo(40, 106 + flap);
    leftFlap.closeSubpath();
    painter.setBrush(lerpColor(side, c.surface, 0.35));
    painter.drawPath(leftFlap);
    QPainterPath rightFlap;
    rightFlap.moveTo(160, 92);
    rightFlap.lineTo(110, 112);
    rightFlap.lineTo(128, 128 - flap);
    rightFlap.lineTo(180, 106 - flap);
    rightFlap.closeSubpath();
    painter.setBrush(lerpColor(face, c.surface, 0.35));
    painter.drawPath(rightFlap);

    // the magnifying glass sweeps over the box
    const qreal sweep = easeInOut(0.5 + 0.5 * std::sin(t * 2 * kPi / 2.4));
    const QPointF lens(78 + sweep * 64, 52 + std::sin(t * 2 * kPi / 1.2) * 4);
    painter.setPen(QPen(c.primary, 7, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(lens + QPointF(14, 14), lens + QPointF(30, 30));
    painter.setPen(QPen(c.primary, 5));
    painter.setBrush(withOpacity(c.primaryLight, 0.35));
    painter.drawEllipse(lens, 20, 20);
    painter.setPen(QPen(withOpacity(Qt::white, 0.8), 3, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(lens.x() - 13, lens.y() - 13, 26, 26), 100 * 16, 60 * 16);

    // a question mark blinks above the box
    const qreal blink = 0.45 + 0.55 * easeInOut(0.5 + 0.5 * std::sin(t * 2 * kPi / 1.6));
    QFont font;
    font.setFamilies({QStringLiteral("Inter")});
    font.setPixelSize(26);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(withOpacity(c.secondary, blink));
    painter.drawText(QRectF(150, 24, 40, 40), Qt::AlignCenter, QStringLiteral("?"));
    painter.restore();
}
