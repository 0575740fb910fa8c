#include "core/theme/app_assets.h"

#include "core/localization/localization.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace {

QSvgRenderer* svgRenderer(const QString& file) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto it = renderers.find(file);
    if (it == renderers.end()) it = renderers.insert(file, std::make_shared<QSvgRenderer>(file));
    return it->get()->isValid() ? it->get() : nullptr;
}

QRectF fitted(const QSizeF& natural, const QRectF& rect) {
    if (natural.isEmpty()) return rect;
    QSizeF s = natural.scaled(rect.size(), Qt::KeepAspectRatio);
    return QRectF(rect.center() - QPointF(s.width() / 2, s.height() / 2), s);
}

}  // namespace

namespace AppAssets {

QString root() { return QDir::cleanPath(Localization::instance().translationsDir() + QStringLiteral("/..")); }

QString path(const QString& assetPath) {
    QString relative = assetPath;
    if (relative.startsWith(QLatin1String("assets/"))) relative = relative.mid(7);
    return QDir(root()).filePath(relative);
}

bool exists(const QString& assetPath) { return QFileInfo::exists(path(assetPath)); }

void paint(QPainter& painter, const QRectF& rect, const QString& assetPath, const QColor& tint) {
    if (rect.isEmpty()) return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage picture = image(assetPath, rect.size().toSize().expandedTo(QSize(1, 1)), tint, dpr);
    if (picture.isNull()) return;
    const QSizeF logical = picture.deviceIndependentSize();
    painter.drawImage(fitted(logical, rect), picture, QRectF(QPointF(0, 0), QSizeF(picture.size())));
}

QPixmap pixmap(const QString& assetPath, const QSize& size, const QColor& tint, qreal dpr) {
    const QImage picture = image(assetPath, size, tint, dpr);
    return picture.isNull() ? QPixmap() : QPixmap::fromImage(picture);
}

QImage image(const QString& assetPath, const QSize& size, const QColor& tint, qreal dpr) {
    // images, not pixmaps: the cache outlives the application object
    static QHash<QString, QImage> cache;
    const QString key = QStringLiteral("%1|%2x%3|%4|%5")
                            .arg(assetPath)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(tint.isValid() ? tint.rgba() : 0u)
                            .arg(dpr);
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;

    const QString file = path(assetPath);
    QImage image;
    if (file.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer* renderer = svgRenderer(file);
        if (!renderer) return {};
        const QRectF target = fitted(renderer->defaultSize(), QRectF(QPointF(0, 0), QSizeF(size) * dpr));
        image = QImage(target.size().toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer->render(&p, QRectF(QPointF(0, 0), target.size()));
    } else {
        QImageReader reader(file);
        const QSize natural = reader.size();
        if (natural.isValid()) reader.setScaledSize(natural.scaled(size * dpr, Qt::KeepAspectRatio));
        image = reader.read();
        if (image.isNull()) return {};
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (tint.isValid()) {
        QPainter p(&image);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), tint);
    }
    image.setDevicePixelRatio(dpr);
    cache.insert(key, image);
    return image;
}

}  // namespace AppAssets
