#include "core/storage/user.h"

QString User::toString() const {
    return QStringLiteral("User(name: ") + name + QStringLiteral(", imagePath: ") + imagePath + QLatin1Char(')');
}
