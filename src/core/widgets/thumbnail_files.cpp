#include "core/widgets/thumbnail_files.h"

#include "core/widgets/picture_reader.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSaveFile>

namespace ThumbnailFiles {

namespace {

const QString kFolder = QStringLiteral(".thumbs");

QString folderOf(const QFileInfo& picture) { return picture.absoluteDir().filePath(kFolder); }

QString nameFor(const QFileInfo& picture) {
    return picture.fileName() + QLatin1Char('.') + QString::number(picture.size()) + QLatin1Char('.') +
           QString::number(picture.lastModified().toMSecsSinceEpoch()) + QStringLiteral(".t") + QString::number(kSide);
}

// Removes the picture's copies other than keep (none when keep is empty). Only names
// made by nameFor match, so neither another picture's copies nor a copy being written
// (its temporary name ends otherwise) are touched.
void removeStale(const QFileInfo& picture, const QString& keep) {
    QDir folder(folderOf(picture));
    if (!folder.exists()) return;
    static const QRegularExpression ours(QStringLiteral("^\\d+\\.-?\\d+\\.t\\d+$"));
    const QString prefix = picture.fileName() + QLatin1Char('.');
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::NoSort)) {
        if (name == keep || !name.startsWith(prefix)) continue;
        if (ours.match(QStringView(name).mid(prefix.size())).hasMatch()) folder.remove(name);
    }
}

QImage fit(QImage image, QSize box) {
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

QImage readCopy(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

// Written under a temporary name and renamed, so a reader never sees half a copy.
bool write(const QImage& image, const QString& path) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const bool alpha = image.hasAlphaChannel();
    QImageWriter writer(&file, alpha ? "png" : "jpeg");
    if (!alpha) writer.setQuality(85);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

struct Made {
    QImage copy;
    bool made = false;
};

Made copyOf(const QFileInfo& info) {
    const QString path = QDir(folderOf(info)).filePath(nameFor(info));
    if (QImage copy = readCopy(path); !copy.isNull()) return {copy, false};
    const QImage copy = readPictureToFit(info.absoluteFilePath(), QSize(kSide, kSide));
    removeStale(info, QString());
    if (copy.isNull()) return {};
    return {copy, write(copy, path)};
}

}  // namespace

QString pathFor(const QString& picture) {
    const QFileInfo info(picture);
    if (!info.isFile()) return {};
    return QDir(folderOf(info)).filePath(nameFor(info));
}

Loaded load(const QString& picture, QSize box) {
    const QFileInfo info(picture);
    if (!info.isFile()) {
        removeStale(info, QString());
        return {};
    }
    const Made made = copyOf(info);
    if (made.copy.isNull()) return {QImage(), made.made};
    const QSize copy = made.copy.size();
    // A shrunk copy smaller than the box both ways would be enlarged: read the picture.
    const bool shrunk = std::max(copy.width(), copy.height()) >= kSide;
    if (shrunk && copy.width() < box.width() && copy.height() < box.height())
        return {readPictureToFit(picture, box), made.made};
    return {fit(made.copy, box), made.made};
}

bool prepare(const QString& picture) {
    const QFileInfo info(picture);
    if (!info.isFile()) {
        removeStale(info, QString());
        return false;
    }
    const QString path = QDir(folderOf(info)).filePath(nameFor(info));
    if (QFileInfo::exists(path)) return true;
    return !copyOf(info).copy.isNull() && QFileInfo::exists(path);
}

}  // namespace ThumbnailFiles
