#include "core/theme/app_decorations.h"

#include "core/theme/app_theme.h"
#include "core/theme/box_shadow.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const AppThemeColors& rolesFor(const QWidget* context) {
    return context ? ThemeContext::colors(context) : AppThemeColors::light();
}

qreal sigmaFor(qreal blur) { return blur > 0 ? blur * 0.57735 + 0.5 : 0; }

// One pass of a box blur over an 8-bit alpha plane, horizontally or vertically.
void boxBlurPass(std::vector<uint8_t>& src, std::vector<uint8_t>& dst, int w, int h, int r, bool horizontal) {
    const int outer = horizontal ? h : w;
    const int inner = horizontal ? w : h;
    const int step = horizontal ? 1 : w;
    const int lineStep = horizontal ? w : 1;
    const float scale = 1.0f / float(2 * r + 1);
    for (int line = 0; line < outer; ++line) {
        const int base = line * lineStep;
        auto at = [&](int i) -> int { return (i < 0 || i >= inner) ? 0 : src[base + i * step]; };
        int sum = 0;
        for (int i = -r; i <= r; ++i) sum += at(i);
        for (int i = 0; i < inner; ++i) {
            dst[base + i * step] = static_cast<uint8_t>(std::lround(sum * scale));
            sum += at(i + r + 1) - at(i - r);
        }
    }
}

void gaussianBlur(std::vector<uint8_t>& plane, int w, int h, qreal sigma) {
    if (sigma <= 0) return;
    // three box blurs approximate a gaussian
    const int boxes = 3;
    const double ideal = std::sqrt((12.0 * sigma * sigma / boxes) + 1);
    int wl = static_cast<int>(std::floor(ideal));
    if (wl % 2 == 0) --wl;
    const int wu = wl + 2;
    const double mIdeal = (12 * sigma * sigma - boxes * wl * wl - 4 * boxes * wl - 3 * boxes) / (-4 * wl - 4);
    const int m = static_cast<int>(std::round(mIdeal));
    std::vector<uint8_t> tmp(plane.size());
    for (int i = 0; i < boxes; ++i) {
        const int r = ((i < m ? wl : wu) - 1) / 2;
        if (r <= 0) continue;
        boxBlurPass(plane, tmp, w, h, r, true);
        boxBlurPass(tmp, plane, w, h, r, false);
    }
}

QImage renderShadow(const QSizeF& size, const CornerRadii& radii, const BoxShadow& shadow, qreal dpr, QPointF* origin) {
    const qreal sigma = sigmaFor(shadow.blur);
    const qreal margin = std::ceil(sigma * 3);
    const int w = static_cast<int>(std::ceil((size.width() + 2 * margin) * dpr));
    const int h = static_cast<int>(std::ceil((size.height() + 2 * margin) * dpr));
    *origin = QPointF(-margin, -margin);
    if (w <= 0 || h <= 0) return {};
    QImage mask(w, h, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr, dpr);
        p.fillPath(roundedRectPath(QRectF(QPointF(margin, margin), size), radii), QColor(0, 0, 0, 255));
    }
    std::vector<uint8_t> plane(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) std::memcpy(plane.data() + size_t(y) * w, mask.constScanLine(y), size_t(w));
    gaussianBlur(plane, w, h, sigma * dpr);
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const QColor c = shadow.color;
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const uint8_t* a = plane.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const int alpha = a[x] * c.alpha() / 255;
            line[x] = qPremultiply(qRgba(c.red(), c.green(), c.blue(), alpha));
        }
    }
    out.setDevicePixelRatio(dpr);
    return out;
}

}  // namespace

QMarginsF BoxDecoration::shadowExtent() const {
    QMarginsF m;
    for (const BoxShadow& s : shadows) {
        const qreal spread = std::ceil(sigmaFor(s.blur) * 3);
        m.setLeft(qMax(m.left(), spread - s.offset.x()));
        m.setRight(qMax(m.right(), spread + s.offset.x()));
        m.setTop(qMax(m.top(), spread - s.offset.y()));
        m.setBottom(qMax(m.bottom(), spread + s.offset.y()));
    }
    return m;
}

QPainterPath roundedRectPath(const QRectF& r, const CornerRadii& radii) {
    QPainterPath path;
    const qreal maxR = std::min(r.width(), r.height()) / 2;
    const qreal tl = qMin(radii.topLeft, maxR), tr = qMin(radii.topRight, maxR);
    const qreal br = qMin(radii.bottomRight, maxR), bl = qMin(radii.bottomLeft, maxR);
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0) path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0) path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

namespace {

QCache<QString, QImage>& shadowCache() {
    static QCache<QString, QImage> cache(64 * 1024 * 1024);
    return cache;
}

}  // namespace

QImage renderBoxShadow(const QSizeF& size, const CornerRadii& radii, const BoxShadow& shadow, qreal dpr) {
    QPointF origin;
    return renderShadow(size, radii, shadow, dpr, &origin);
}

qsizetype boxShadowCacheBytes() { return shadowCache().totalCost(); }

void paintBoxShadow(QPainter& painter, const QRectF& rect, const CornerRadii& radii, const BoxShadow& shadow) {
    if (!shadow.color.isValid() || shadow.color.alpha() == 0) return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal margin = std::ceil(sigmaFor(shadow.blur) * 3);
    // Along a straight side the shadow is the same at every point: a large box's shadow is that
    // of a box just large enough for its corners and the blur's reach, its middle row and column
    // stretched. A window-sized card then keeps a tenth of an image of its size.
    const qreal corner =
        std::ceil(qMax(qMax(radii.topLeft, radii.topRight), qMax(radii.bottomLeft, radii.bottomRight)));
    const qreal reach = corner + 2 * margin + 8;
    const auto shrunk = [reach](qreal length) {
        return length > 2 * reach + 1 ? 2 * reach + 1 + (length - std::floor(length)) : length;
    };
    const QSizeF kept(shrunk(rect.width()), shrunk(rect.height()));
    const QString key = QStringLiteral("%1x%2|%3,%4,%5,%6|%7|%8|%9")
                            .arg(kept.width())
                            .arg(kept.height())
                            .arg(radii.topLeft)
                            .arg(radii.topRight)
                            .arg(radii.bottomRight)
                            .arg(radii.bottomLeft)
                            .arg(shadow.blur)
                            .arg(shadow.color.rgba())
                            .arg(dpr);
    QImage* image = shadowCache().object(key);
    if (!image) {
        QImage rendered = renderBoxShadow(kept, radii, shadow, dpr);
        if (rendered.isNull()) return;
        image = new QImage(std::move(rendered));
        shadowCache().insert(key, image, int(qMin<qsizetype>(image->sizeInBytes(), INT_MAX)));
    }
    const QPointF at = rect.topLeft() + shadow.offset - QPointF(margin, margin);
    if (kept == rect.size()) {
        painter.drawImage(at, *image);
        return;
    }
    // Three spans a side, in the image's pixels and the painter's units: before the middle, the
    // middle (one unit, stretched), after it.
    struct Span {
        qreal from, length, to, toLength;
    };
    const auto spans = [reach, margin, dpr](qreal keptLength, qreal length, qreal pixels) {
        const qreal full = length + 2 * margin;
        if (keptLength == length) return std::vector<Span>{{0, pixels, 0, pixels / dpr}};
        const qreal head = margin + reach;
        const qreal tail = keptLength - reach - 1 + margin;
        return std::vector<Span>{{0, head * dpr, 0, head},
                                 {head * dpr, dpr, head, full - head - tail},
                                 {(head + 1) * dpr, pixels - (head + 1) * dpr, full - tail, pixels / dpr - head - 1}};
    };
    const std::vector<Span> across = spans(kept.width(), rect.width(), image->width());
    const std::vector<Span> down = spans(kept.height(), rect.height(), image->height());
    for (const Span& y : down)
        for (const Span& x : across)
            painter.drawImage(QRectF(at.x() + x.to, at.y() + y.to, x.toLength, y.toLength), *image,
                              QRectF(x.from, y.from, x.length, y.length));
}

void paintBoxDecoration(QPainter& painter, const QRectF& rect, const BoxDecoration& d) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const BoxShadow& s : d.shadows) paintBoxShadow(painter, rect, d.radii, s);
    const bool hasBorder = d.border.isValid() && d.border.alpha() > 0 && d.borderWidth > 0;
    const QPainterPath outer = roundedRectPath(rect, d.radii);
    if (d.fill.alpha() > 0) painter.fillPath(outer, d.fill);
    if (hasBorder) {
        // The border lies inside the box, so a border never changes its size. It is filled as
        // the ring between the box and the box inset by its width, the outline a pen of that
        // width would draw, at a fraction of a stroke's cost: cards draw many.
        const qreal w = d.borderWidth;
        const CornerRadii inner{qMax<qreal>(0, d.radii.topLeft - w), qMax<qreal>(0, d.radii.topRight - w),
                                qMax<qreal>(0, d.radii.bottomRight - w), qMax<qreal>(0, d.radii.bottomLeft - w)};
        QPainterPath ring = outer;
        ring.addPath(roundedRectPath(rect.adjusted(w, w, -w, -w), inner));
        ring.setFillRule(Qt::OddEvenFill);
        painter.fillPath(ring, d.border);
    }
    painter.restore();
}

namespace AppDecorations {

BoxDecoration card(const CardOptions& o) {
    const AppThemeColors& c = rolesFor(o.context);
    BoxDecoration d;
    d.fill = o.color.isValid() ? o.color : c.surfaceContainerLow;
    d.border = o.borderColor.isValid() ? o.borderColor : c.outlineVariant;
    d.radii = CornerRadii::all(o.radius >= 0 ? o.radius : 12);
    d.shadows = o.boxShadow;
    return d;
}

BoxDecoration elevatedCard(const QColor& borderColor, const QColor& fillColor) {
    CardOptions o;
    o.color = fillColor;
    o.borderColor = borderColor;
    o.boxShadow = {BoxShadow{withOpacity(QColor::fromRgba(0xFF131B2E), 0.04), QPointF(0, 2), 6}};
    return card(o);
}

BoxDecoration glassPanel(const QWidget* context) {
    const AppThemeColors& c = rolesFor(context);
    BoxDecoration d;
    d.fill = withOpacity(c.surfaceContainerLow, 0.55);
    d.border = c.outlineVariant;
    d.radii = CornerRadii::all(16);
    d.shadows = {BoxShadow{withOpacity(c.onSurface, 0.06), QPointF(0, 4), 12}};
    return d;
}

BoxDecoration panel(const QWidget* context) {
    const AppThemeColors& c = rolesFor(context);
    BoxDecoration d;
    d.fill = c.surface;
    d.border = c.outlineVariant;
    d.radii = CornerRadii::all(12);
    return d;
}

BoxDecoration readOnlyValueBox(const QWidget* context) {
    const AppThemeColors& c = rolesFor(context);
    BoxDecoration d;
    d.fill = c.surfaceContainerLow;
    d.border = c.outlineVariant;
    d.radii = CornerRadii::all(8);
    return d;
}

BoxDecoration tagPill(const QColor& color) {
    BoxDecoration d;
    d.fill = withOpacity(color, 0.10);
    d.radii = CornerRadii::all(9999);
    return d;
}

BoxDecoration iconBadge(const QColor& color) {
    BoxDecoration d;
    d.fill = withOpacity(color, 0.10);
    d.radii = CornerRadii::all(8);
    return d;
}

namespace {
InputDecoration baseInput(const AppThemeColors& c, const QString& hint) {
    const AppThemeData& theme = AppTheme::current();
    InputDecoration d;
    d.hint = hint;
    d.hintStyle = AppTextStyles::body().withColor(c.outline);
    d.errorBorder = {theme.inputs.error, 1, 6};
    d.focusedErrorBorder = {theme.inputs.error, theme.inputs.focusedWidth, 6};
    d.disabledBorder = {theme.inputs.disabled, 1, 6};
    d.errorTextColor = theme.inputs.error;
    d.supportingTextColor = theme.inputs.labelAndHint;
    d.iconColor = theme.inputs.labelAndHint;
    return d;
}
}  // namespace

InputDecoration inputField(const QWidget* context, const QString& hint, const QString& prefixIcon,
                           const QString& suffixIcon) {
    const AppThemeColors& c = rolesFor(context);
    InputDecoration d = baseInput(c, hint);
    d.dense = true;
    d.contentPadding = QMargins(12, AppTheme::dense(10), 12, AppTheme::dense(10));
    d.fill = c.surface;
    d.enabledBorder = {c.outline, 1, 6};
    d.focusedBorder = {c.primary, 1.5, 6};
    d.prefixIcon = prefixIcon;
    d.suffixIcon = suffixIcon;
    return d;
}

InputDecoration searchField(const QString& hint, const QWidget* context, const QString& prefix, const QString& suffix) {
    const AppThemeColors& c = rolesFor(context);
    InputDecoration d = baseInput(c, hint);
    d.dense = false;
    d.contentPadding = QMargins(16, AppTheme::dense(10), 16, AppTheme::dense(10));
    d.fill = c.surfaceContainerLowest;
    d.enabledBorder = {c.outlineVariant, 1, 12};
    d.focusedBorder = {c.primary, 1.5, 12};
    d.errorBorder.radius = d.focusedErrorBorder.radius = d.disabledBorder.radius = 12;
    d.prefixIcon = prefix;
    d.suffixIcon = suffix;
    return d;
}

}  // namespace AppDecorations
