#include "core/widgets/thumbnail_view.h"

#include "core/theme/material_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>

namespace {
constexpr int kFadeMs = 120;
}

ThumbnailView::ThumbnailView(qreal radius, QWidget* parent)
    : QWidget(parent), radius_(radius), fade_(new QVariantAnimation(this)) {
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    fade_->setDuration(kFadeMs);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ThumbnailView::setPath(const std::optional<QString>& path) {
    const std::optional<QString> next = path && !path->isEmpty() ? path : std::nullopt;
    if (next == path_) return;
    path_ = next;
    restart();
}

void ThumbnailView::setSource(ThumbnailCache::Source source) {
    if (source == source_) return;
    source_ = source;
    restart();
}

void ThumbnailView::restart() {
    image_ = QImage();
    requested_ = QSize();
    ticket_.reset();
    fade_->stop();
    settled_ = !path_;
    fetch();
    update();
}

void ThumbnailView::setFallbackIcon(const QString& name, int size, const ThemeColor& color) {
    fallbackIcon_ = name;
    fallbackSize_ = size;
    fallbackColor_ = color;
    update();
}

QSize ThumbnailView::box() const { return ThumbnailCache::bucket((QSizeF(size()) * devicePixelRatioF()).toSize()); }

void ThumbnailView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fetch();
}

void ThumbnailView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fetch();
}

void ThumbnailView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A card put away (a keystroke later) no longer holds a place in the queue.
    if (!settled_) {
        ticket_.reset();
        requested_ = QSize();
    }
}

void ThumbnailView::fetch() {
    if (!path_ || !isVisible() || width() <= 0 || height() <= 0) return;
    // A card out of sight (scrolled away, or not yet laid out) asks when first painted.
    if (source_ == ThumbnailCache::Source::smallCopy && visibleRegion().isEmpty()) return;
    const QSize box = this->box();
    if (box == requested_) return;
    requested_ = box;
    QPointer<ThumbnailView> self(this);
    const QString path = *path_;
    fetching_ = true;
    // A cached picture answers at once, within this call, and shows without a fade.
    ticket_ = ThumbnailCache::instance().request(
        path, box,
        [self, path, box](const QImage& image) {
            if (!self || self->path_ != path || self->requested_ != box) return;
            const bool wasShowing = !self->image_.isNull();
            self->image_ = image;
            self->settled_ = true;
            const bool late = !self->fetching_ && !wasShowing && !image.isNull();
            if (late && self->source_ == ThumbnailCache::Source::smallCopy && AppTheme::motion()) self->fade_->start();
            if (!self->fetching_) self->update();
            Q_EMIT self->settled();
        },
        source_);
    fetching_ = false;
}

void ThumbnailView::paintEvent(QPaintEvent*) {
    if (path_ && image_.isNull() && requested_ != box()) fetch();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal opacity = isFadedIn() ? 1.0 : fade_->currentValue().toReal();
    if (image_.isNull() || opacity < 1.0) {
        if (!fallbackIcon_.isEmpty()) {
            p.setOpacity(1.0 - (image_.isNull() ? 0.0 : opacity));
            MaterialIcons::paint(p, QRectF(rect()), fallbackIcon_, fallbackColor_.resolve(), fallbackSize_);
        }
        if (image_.isNull()) return;
    }
    p.setOpacity(opacity);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF shown = QSizeF(image_.size()) / devicePixelRatioF();
    if (shown.width() > width() || shown.height() > height()) shown.scale(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - shown.width()) / 2.0, (height() - shown.height()) / 2.0), shown);
    QPainterPath clip;
    clip.addRoundedRect(target, radius_, radius_);
    p.setClipPath(clip);
    p.drawImage(target, image_);
}
