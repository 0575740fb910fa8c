#include "core/widgets/decorated_box.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVariantAnimation>

#include <cmath>

namespace {
QColor lerpMaybe(const QColor& a, const QColor& b, qreal t) {
    if (!a.isValid() && !b.isValid()) return {};
    const QColor from = a.isValid() ? a : QColor(b.red(), b.green(), b.blue(), 0);
    const QColor to = b.isValid() ? b : QColor(a.red(), a.green(), a.blue(), 0);
    return lerpColor(from, to, t);
}
}  // namespace

BoxDecoration lerpDecoration(const BoxDecoration& a, const BoxDecoration& b, qreal t) {
    if (t >= 1) return b;
    BoxDecoration d = b;
    d.fill = lerpMaybe(a.fill, b.fill, t);
    d.border = lerpMaybe(a.border, b.border, t);
    d.borderWidth = a.borderWidth + (b.borderWidth - a.borderWidth) * t;
    return d;
}

DecoratedBox::DecoratedBox(DecorationFn decoration, QWidget* parent)
    : QWidget(parent), decoration_(std::move(decoration)) {
    reserveShadowSpace();
}

void DecoratedBox::setDecoration(DecorationFn decoration) {
    decoration_ = std::move(decoration);
    reserveShadowSpace();
    update();
}

void DecoratedBox::setDecoration(const BoxDecoration& decoration) {
    setDecoration([decoration](const DecoratedBox&) { return decoration; });
}

BoxDecoration DecoratedBox::decoration() const { return decoration_ ? decoration_(*this) : BoxDecoration{}; }

void DecoratedBox::setHoverTracking(bool on) {
    setAttribute(Qt::WA_Hover, on);
    setMouseTracking(on);
}

QRectF DecoratedBox::boxRect() const { return QRectF(rect()).marginsRemoved(QMarginsF(shadowMargins_)); }

void DecoratedBox::reserveShadowSpace() {
    const QMarginsF extent = decoration().shadowExtent();
    const QMargins next(static_cast<int>(std::ceil(extent.left())), static_cast<int>(std::ceil(extent.top())),
                        static_cast<int>(std::ceil(extent.right())), static_cast<int>(std::ceil(extent.bottom())));
    const QMargins current = contentsMargins();
    setContentsMargins(current - shadowMargins_ + next);
    shadowMargins_ = next;
}

void DecoratedBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    BoxDecoration target = decoration();
    if (progress_ < 1.0) target = lerpDecoration(from_, target, progress_);
    paintBoxDecoration(painter, boxRect(), target);
}

void DecoratedBox::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (testAttribute(Qt::WA_Hover)) setHovered(true);
}

void DecoratedBox::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (testAttribute(Qt::WA_Hover)) setHovered(false);
}

void DecoratedBox::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    BoxDecoration before = decoration();
    if (progress_ < 1.0) before = lerpDecoration(from_, before, progress_);
    hovered_ = hovered;
    if (transitionMs_ > 0) {
        from_ = before;
        if (!animation_) {
            animation_ = AppMotion::progress(this, transitionMs_, [this](qreal v) {
                progress_ = v;
                update();
            });
        }
        animation_->stop();
        animation_->setDuration(transitionMs_);
        progress_ = 0.0;
        AppMotion::start(animation_);
    }
    update();
    Q_EMIT hoveredChanged(hovered);
}

void makeScrollAreaTransparent(QScrollArea* area) {
    area->setFrameShape(QFrame::NoFrame);
    area->viewport()->setAutoFillBackground(false);
    if (QWidget* content = area->widget()) content->setAutoFillBackground(false);
}

DecoratedBox* makeOutlinedBox(qreal radius, QWidget* parent) {
    return new DecoratedBox(
        [radius](const DecoratedBox&) {
            BoxDecoration d;
            d.border = AppTheme::colors().outlineVariant;
            d.radii = CornerRadii::all(radius);
            return d;
        },
        parent);
}

DecoratedBox* hoverRowBox(QWidget* owner, DecoratedBox::DecorationFn decoration) {
    auto* outer = new QHBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new DecoratedBox(std::move(decoration), owner);
    box->setHoverTracking(true);
    box->setTransitionMs(100);
    outer->addWidget(box);
    return box;
}
