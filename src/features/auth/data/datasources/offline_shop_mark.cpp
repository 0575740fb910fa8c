#include "features/auth/data/datasources/offline_shop_mark.h"

#include "core/logger/debug_logger.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace auth {

OfflineShopMark::OfflineShopMark(QString dataFolder)
    : path_(QDir(dataFolder).filePath(QStringLiteral("offline_shop"))) {}

bool OfflineShopMark::isSet() const { return QFile::exists(path_); }

bool OfflineShopMark::set() const {
    if (isSet()) return true;
    QSaveFile file(path_);
    if (file.open(QIODevice::WriteOnly) && file.write("opened without an account\n") > 0 && file.commit()) return true;
    DebugLogger::log(QStringLiteral("OfflineShopMark: could not write %1: %2").arg(path_, file.errorString()));
    return false;
}

}  // namespace auth
