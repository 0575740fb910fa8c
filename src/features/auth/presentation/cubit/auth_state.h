#pragma once

#include "features/auth/data/models/auth_user_model.h"

#include <QString>

#include <chrono>
#include <optional>
#include <variant>

namespace auth {

// The account session's states. They have no equality: every emission is a change, also
// one that repeats the previous kind.
struct AuthInitial {};
struct AuthLoading {};
struct Authenticated {
    AuthUserModel user;
};
struct Unauthenticated {};
// message: a translation key ("auth.errors.…"); retryAfter: how long the service asked to
// wait before the next attempt, when it said (see authErrorText).
struct AuthError {
    QString message;
    std::optional<std::chrono::seconds> retryAfter;
};
struct EmailVerificationRequired {
    QString email;
};
struct ForgotPasswordSent {
    QString email;
};
struct PasswordRecovery {};
struct PasswordUpdated {};

using AuthState = std::variant<AuthInitial, AuthLoading, Authenticated, Unauthenticated, AuthError,
                               EmailVerificationRequired, ForgotPasswordSent, PasswordRecovery, PasswordUpdated>;

// "AuthLoading", "Authenticated", ...
QString stateName(const AuthState& state);

// The error's text in the display language, with the wait when the service gave one.
QString authErrorText(const AuthError& error);

template <typename T>
bool holds(const AuthState& state) {
    return std::holds_alternative<T>(state);
}

}  // namespace auth
