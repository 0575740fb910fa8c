#include "features/settings/data/models/store_name.h"

#include "core/localization/localization.h"

namespace StoreName {

QString shown(const QString& stored) {
    const QString name = stored.trimmed();
    if (name.isEmpty() || name == QLatin1String(kDefault)) return trKey("settings.general.defaultStoreName");
    return stored;
}

QString forNewShop() { return trKey("settings.general.defaultStoreName"); }

}  // namespace StoreName
