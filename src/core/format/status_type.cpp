#include "core/format/status_type.h"

#include "core/localization/localization.h"

namespace {
const char* kindName(StatusType type) {
    switch (type) {
    case StatusType::inStock: return "inStock";
    case StatusType::lowStock: return "lowStock";
    case StatusType::outOfStock: return "outOfStock";
    case StatusType::active: return "active";
    case StatusType::inactive: return "inactive";
    case StatusType::pending: return "pending";
    case StatusType::completed: return "completed";
    case StatusType::cancelled: return "cancelled";
    }
    return "inactive";
}
}  // namespace

namespace StatusTypeLabel {

QString key(StatusType type) {
    switch (type) {
    case StatusType::inStock: return QStringLiteral("products.statusInStock");
    case StatusType::lowStock: return QStringLiteral("products.statusLowStock");
    case StatusType::outOfStock: return QStringLiteral("products.statusOutOfStock");
    case StatusType::active: return QStringLiteral("products.statusActive");
    case StatusType::inactive: return QStringLiteral("products.statusInactive");
    case StatusType::pending: return QStringLiteral("products.statusPending");
    case StatusType::completed: return QStringLiteral("products.statusCompleted");
    case StatusType::cancelled: return QStringLiteral("products.statusCancelled");
    }
    return QStringLiteral("products.statusInactive");
}

QString label(StatusType type) { return trKey(key(type)); }

}  // namespace StatusTypeLabel

QString statusTypeName(StatusType type) { return QStringLiteral("StatusType.") + QLatin1String(kindName(type)); }
