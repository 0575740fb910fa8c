#include "features/auth/data/models/auth_event_model.h"

namespace auth::DomainAuthEvents {

QString name(DomainAuthEvent event) {
    switch (event) {
    case DomainAuthEvent::signedIn: return QStringLiteral("signedIn");
    case DomainAuthEvent::passwordRecovery: return QStringLiteral("passwordRecovery");
    case DomainAuthEvent::userUpdated: return QStringLiteral("userUpdated");
    case DomainAuthEvent::signedOut: return QStringLiteral("signedOut");
    case DomainAuthEvent::tokenRefreshed: return QStringLiteral("tokenRefreshed");
    case DomainAuthEvent::initialSession: return QStringLiteral("initialSession");
    case DomainAuthEvent::unknown: break;
    }
    return QStringLiteral("unknown");
}

DomainAuthEvent fromBackend(AuthChangeEvent event) {
    switch (event) {
    case AuthChangeEvent::initialSession: return DomainAuthEvent::initialSession;
    case AuthChangeEvent::passwordRecovery: return DomainAuthEvent::passwordRecovery;
    case AuthChangeEvent::signedIn: return DomainAuthEvent::signedIn;
    case AuthChangeEvent::signedOut: return DomainAuthEvent::signedOut;
    case AuthChangeEvent::tokenRefreshed: return DomainAuthEvent::tokenRefreshed;
    case AuthChangeEvent::userUpdated: return DomainAuthEvent::userUpdated;
    case AuthChangeEvent::mfaChallengeVerified: break;
    }
    return DomainAuthEvent::unknown;
}

}  // namespace auth::DomainAuthEvents
