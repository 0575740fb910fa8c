#include "features/organization/data/repositories/organization_error_mapper.h"

#include "core/networking/backend_errors.h"

QString OrganizationErrorMapper::map(const std::exception& error) {
    const auto* backend = dynamic_cast<const BackendError*>(&error);
    if (!backend) return QStringLiteral("organization.errors.generic");
    if (const auto* rest = dynamic_cast<const RestError*>(&error);
        rest && rest->kind() == BackendFailureKind::refused) {
        if (rest->code() == QLatin1String("23505")) return QStringLiteral("organization.errors.alreadySetUp");
        if (rest->code() == QLatin1String("23503")) return QStringLiteral("organization.errors.storeLink");
        if (rest->code() == QLatin1String("42501")) return QStringLiteral("organization.errors.notAuthorized");
    }
    switch (backend->kind()) {
    case BackendFailureKind::timeout: return QStringLiteral("auth.errors.timeout");
    case BackendFailureKind::noConnection: return QStringLiteral("auth.errors.noConnection");
    case BackendFailureKind::rateLimited: return QStringLiteral("auth.errors.rateLimited");
    case BackendFailureKind::serverError: return QStringLiteral("auth.errors.serverError");
    case BackendFailureKind::badAnswer: return QStringLiteral("auth.errors.badAnswer");
    case BackendFailureKind::refused: break;
    }
    return QStringLiteral("organization.errors.generic");
}
