#pragma once

#include "features/auth/data/models/auth_user_model.h"

#include <QString>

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
struct AuthError {
    QString message;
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

template <typename T>
bool holds(const AuthState& state) {
    return std::holds_alternative<T>(state);
}

}  // namespace auth
