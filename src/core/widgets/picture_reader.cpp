#include "core/widgets/picture_reader.h"

#include <QImageReader>

QImage readPictureWithin(const QString& path, int maxSide) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > maxSide || image.height() > maxSide))
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QImage readPictureToFit(const QString& path, QSize box) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize full = reader.size();
    // The stored size is before the camera's turn; the box is after it.
    if (full.isValid() && reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) full.transpose();
    if (full.isValid() && (full.width() > box.width() || full.height() > box.height())) {
        QSize scaled = full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) scaled.transpose();
        reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}
