#include "core/widgets/app_logo.h"

#include "core/theme/app_assets.h"
#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
// Room for the shadow (offset 4 down, blur 10) around the tile.
constexpr int kShadowMargin = 14;
}  // namespace

AppLogo::AppLogo(qreal size, QWidget* parent) : QWidget(parent), size_(size) {
    setObjectName(QStringLiteral("AppLogo"));
    setLogoSize(size);
}

void AppLogo::setLogoSize(qreal size) {
    size_ = size;
    const int side = qCeil(size) + 2 * kShadowMargin;
    setFixedSize(side, side);
    update();
}

void AppLogo::paintTile(QPainter& painter, const QRectF& rect) {
    const QColor primary = AppTheme::colors().primary;
    const qreal radius = rect.width() / 4.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A blur of 10 approximated by layered, fading rounded rectangles.
    const QRectF shadow = rect.translated(0, 4);
    for (int step = 10; step > 0; step -= 2) {
        QPainterPath path;
        path.addRoundedRect(shadow.adjusted(-step / 2.0, -step / 2.0, step / 2.0, step / 2.0), radius + step / 2.0,
                            radius + step / 2.0);
        painter.fillPath(path, withOpacity(primary, 0.3 * (1.0 - step / 12.0) / 3.0));
    }
    QPainterPath tile;
    tile.addRoundedRect(rect, radius, radius);
    painter.fillPath(tile, primary);
    painter.setClipPath(tile);
    AppAssets::paint(
        painter, rect.adjusted(rect.width() * 0.14, rect.height() * 0.14, -rect.width() * 0.14, -rect.height() * 0.14),
        AppAssets::logo);
    painter.restore();
}

void AppLogo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintTile(painter, QRectF(kShadowMargin, kShadowMargin, size_, size_));
}
