#include "features/organization/data/mapping/organization_error_mapper.h"

#include "core/networking/backend_errors.h"

namespace {
const QString kGeneric = QStringLiteral("Something went wrong while setting up your account. Please try again.");
const QString kNetwork = QStringLiteral("Network error. Please check your connection and try again.");
}  // namespace

QString OrganizationErrorMapper::map(const std::exception& error) {
    if (const auto* rest = dynamic_cast<const RestError*>(&error)) {
        if (rest->code() == QLatin1String("23505")) return QStringLiteral("This account is already set up.");
        if (rest->code() == QLatin1String("23503")) return QStringLiteral("Could not link the store to your account.");
        if (rest->code() == QLatin1String("42501"))
            return QStringLiteral("You are not authorized to perform this action yet.");
        return kGeneric;
    }
    const QString text = QString::fromUtf8(error.what()).toLower();
    if (text.contains(QLatin1String("socket")) || text.contains(QLatin1String("network")) ||
        text.contains(QLatin1String("failed host lookup")))
        return kNetwork;
    if (text.contains(QLatin1String("timeout"))) return QStringLiteral("The request timed out. Please try again.");
    return kGeneric;
}
