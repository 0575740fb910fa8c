#include "core/utils/status_type.h"

#include "core/localization/localization.h"

QString toString(StatusType type) {
    switch (type) {
    case StatusType::inStock: return QStringLiteral("StatusType.inStock");
    case StatusType::lowStock: return QStringLiteral("StatusType.lowStock");
    case StatusType::outOfStock: return QStringLiteral("StatusType.outOfStock");
    case StatusType::active: return QStringLiteral("StatusType.active");
    case StatusType::inactive: return QStringLiteral("StatusType.inactive");
    case StatusType::pending: return QStringLiteral("StatusType.pending");
    case StatusType::completed: return QStringLiteral("StatusType.completed");
    case StatusType::cancelled: return QStringLiteral("StatusType.cancelled");
    }
    return {};
}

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
    return {};
}

QString label(StatusType type) { return trKey(key(type)); }

}  // namespace StatusTypeLabel
