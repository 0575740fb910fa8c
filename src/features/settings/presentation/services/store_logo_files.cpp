#include "features/settings/presentation/services/store_logo_files.h"

#include "core/utils/picture_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace settings::StoreLogoFiles {

QString copyIntoFolder(const QString& sourcePath, const QString& folder) {
    QImageReader reader(sourcePath);
    const QByteArray format = reader.format().toLower();
    if (format != "png" && format != "jpeg" && format != "jpg" && format != "webp")
        throw StoreLogoError("settings.storeInfo.logoNotPicture",
                             "not a PNG, JPEG or WebP picture: " + sourcePath.toStdString());
    // The header alone can look right; the picture must decode too.
    if (reader.read().isNull())
        throw StoreLogoError("settings.storeInfo.logoNotPicture", "unreadable picture " + sourcePath.toStdString() +
                                                                      ": " + reader.errorString().toStdString());
    try {
        return copyPictureUnderNewName(sourcePath, folder);
    } catch (const std::exception& e) {
        throw StoreLogoError("settings.storeInfo.logoCopyFailed", e.what());
    }
}

void removeReplaced(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return;
    const QFileInfo file(path);
    if (file.absoluteDir() != QDir(folder)) return;
    QFile::remove(file.absoluteFilePath());
}

}  // namespace settings::StoreLogoFiles
