#include "core/localization/user_names.h"

#include "core/localization/localization.h"

namespace UserNames {

QString shown(const QString& stored) {
    const QString name = stored.trimmed();
    if (name.isEmpty() || name == QLatin1String(kDefaultStored)) return trKey("cashier.defaultName");
    return name;
}

}  // namespace UserNames
