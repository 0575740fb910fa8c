#include "core/utils/picture_files.h"

#include "core/utils/file_stamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

QString pictureCopyName(const QString& sourcePath, qint64 epochMs) {
    const QString suffix = QFileInfo(sourcePath).suffix();
    QString name = QString::number(epochMs);
    if (!suffix.isEmpty()) name += QLatin1Char('.') + suffix;
    return name;
}

QString copyPictureUnderNewName(const QString& sourcePath, const QString& folder) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString target = QDir(folder).filePath(pictureCopyName(sourcePath, nextFileStampMillis()));
        if (QFile::exists(target)) continue;
        QFile source(sourcePath);
        if (source.copy(target)) return target;
        if (!QFile::exists(target))
            throw std::runtime_error("could not copy " + sourcePath.toStdString() + ": " +
                                     source.errorString().toStdString());
    }
    throw std::runtime_error("no free picture name in " + folder.toStdString());
}
