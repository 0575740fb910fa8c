#pragma once

#include "features/auth/data/models/auth_user_model.h"

#include <QString>

#include <optional>

namespace auth {

enum class DomainAuthEvent {
    signedIn,
    passwordRecovery,
    userUpdated,
    signedOut,
    tokenRefreshed,
    initialSession,
    unknown
};

namespace DomainAuthEvents {
// "signedIn", "passwordRecovery", ...
QString name(DomainAuthEvent event);
DomainAuthEvent fromBackend(AuthChangeEvent event);
}  // namespace DomainAuthEvents

// One auth-state change of the backend client; the user is there when it carries a session.
struct AuthEventModel {
    DomainAuthEvent event = DomainAuthEvent::unknown;
    std::optional<AuthUserModel> user;
};

}  // namespace auth
