#include "core/widgets/splash_screen.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_logo.h"
#include "core/widgets/screen_scale.h"

#include <QEasingCurve>
#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>
#include <QtMath>

namespace {

// The curve's value over [begin, end] of the controller's run, 0 before and 1 after.
qreal interval(qreal t, qreal begin, qreal end, QEasingCurve::Type type) {
    if (t <= begin) return 0;
    if (t >= end) return 1;
    return QEasingCurve(type).valueForProgress((t - begin) / (end - begin));
}

}  // namespace

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SplashScreen"));
    entranceController_ = AppMotion::progress(this, 900, [this](qreal v) {
        entrance_ = v;
        update();
    });
    // Forward and back: one 1600 ms leg each way.
    const auto pulse = [this](qreal v) {
        pulse_ = v <= 0.5 ? v * 2 : (1 - v) * 2;
        update();
    };
    pulseController_ = AppMotion::progress(this, 3200, pulse, -1);
    const auto progress = [this](qreal v) {
        progress_ = v;
        update();
    };
    progressController_ = AppMotion::progress(this, 1100, progress, -1);
    AppMotion::start(entranceController_);
    AppMotion::start(pulseController_);
    AppMotion::start(progressController_);
    connect(&ScreenScale::instance(), &ScreenScale::changed, this, qOverload<>(&QWidget::update));
}

SplashScreen::~SplashScreen() = default;

qreal SplashScreen::logoSide() { return qBound(60.0, Scale::w(80), 100.0); }

qreal SplashScreen::logoScale() const { return 0.7 + 0.3 * interval(entrance_, 0, 0.65, QEasingCurve::OutBack); }
qreal SplashScreen::logoOpacity() const { return interval(entrance_, 0, 0.5, QEasingCurve::OutCubic); }
qreal SplashScreen::progressOpacity() const { return interval(entrance_, 0.55, 1.0, QEasingCurve::OutCubic); }
qreal SplashScreen::pulseScale() const {
    return 0.95 + 0.13 * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(pulse_);
}

void SplashScreen::paintArc(QPainter& painter, const QRectF& square, qreal progress, const QColor& color) {
    const qreal w = square.width();
    const qreal stroke = 0.09 * w;
    const qreal radius = (w - stroke) / 2;
    const QRectF circle(square.center().x() - radius, square.center().y() - radius, 2 * radius, 2 * radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(withOpacity(color, 0.15), stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    const qreal f = 4 * progress - std::floor(4 * progress);
    const qreal sweep = 2 * M_PI * (0.15 + 0.6 * (0.5 + 0.5 * f));
    const qreal start = 2 * M_PI * progress;
    pen.setColor(color);
    painter.setPen(pen);
    // Qt counts sixteenths of a degree counter-clockwise; the arc turns clockwise.
    painter.drawArc(circle, qRound(-qRadiansToDegrees(start) * 16), qRound(-qRadiansToDegrees(sweep) * 16));
    painter.restore();
}

void SplashScreen::paintEvent(QPaintEvent*) {
    const AppThemeColors& colors = AppTheme::colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), colors.background);

    const qreal logo = logoSide();
    const qreal glow = Scale::w(110);
    const qreal gap = Scale::h(32);
    const qreal indicator = Scale::w(36);
    const qreal stackSide = qMax(logo, glow);
    const qreal columnHeight = stackSide + gap + indicator;
    const QPointF centre(width() / 2.0, (height() - columnHeight) / 2.0 + stackSide / 2.0);

    painter.save();
    painter.setOpacity(logoOpacity());
    painter.translate(centre);
    painter.scale(logoScale(), logoScale());
    {
        painter.save();
        painter.scale(pulseScale(), pulseScale());
        QRadialGradient gradient(QPointF(0, 0), glow / 2);
        gradient.setColorAt(0, withOpacity(colors.primary, 0.18));
        gradient.setColorAt(1, withOpacity(colors.primary, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(QPointF(0, 0), glow / 2, glow / 2);
        painter.restore();
    }
    AppLogo::paintTile(painter, QRectF(-logo / 2, -logo / 2, logo, logo));
    painter.restore();

    painter.save();
    painter.setOpacity(progressOpacity());
    const QRectF square(width() / 2.0 - indicator / 2, centre.y() + stackSide / 2 + gap, indicator, indicator);
    paintArc(painter, square, progress_, colors.primary);
    painter.restore();
}
