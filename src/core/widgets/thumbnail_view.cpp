#include "core/widgets/thumbnail_view.h"

#include "core/theme/material_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>

ThumbnailView::ThumbnailView(qreal radius, QWidget* parent) : QWidget(parent), radius_(radius) {}

void ThumbnailView::setPath(const std::optional<QString>& path) {
    const std::optional<QString> next = path && !path->isEmpty() ? path : std::nullopt;
    if (next == path_) return;
    path_ = next;
    image_ = QImage();
    requested_ = QSize();
    ticket_.reset();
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

void ThumbnailView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fetch();
}

void ThumbnailView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fetch();
}

void ThumbnailView::fetch() {
    if (!path_ || !isVisible() || width() <= 0 || height() <= 0) return;
    const QSize box = ThumbnailCache::bucket((QSizeF(size()) * devicePixelRatioF()).toSize());
    if (box == requested_) return;
    requested_ = box;
    QPointer<ThumbnailView> self(this);
    const QString path = *path_;
    // A cached picture answers at once, within this call.
    ticket_ = ThumbnailCache::instance().request(path, box, [self, path, box](const QImage& image) {
        if (!self || self->path_ != path || self->requested_ != box) return;
        self->image_ = image;
        self->settled_ = true;
        self->update();
        Q_EMIT self->settled();
    });
}

void ThumbnailView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (image_.isNull()) {
        if (!fallbackIcon_.isEmpty())
            MaterialIcons::paint(p, QRectF(rect()), fallbackIcon_, fallbackColor_.resolve(), fallbackSize_);
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QSizeF shown = QSizeF(image_.size()) / devicePixelRatioF();
    if (shown.width() > width() || shown.height() > height()) shown.scale(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - shown.width()) / 2.0, (height() - shown.height()) / 2.0), shown);
    QPainterPath clip;
    clip.addRoundedRect(target, radius_, radius_);
    p.setClipPath(clip);
    p.drawImage(target, image_);
}
