#pragma once

#include <nlohmann/json.hpp>

#include <QString>

#include <chrono>
#include <optional>

// The authentication service's user, as far as the application reads it.
struct BackendUser {
    QString id;
    std::optional<QString> email;
    std::optional<QString> emailConfirmedAt;  // ISO-8601 text as the service sent it
    nlohmann::ordered_json userMetadata = nlohmann::ordered_json::object();
    nlohmann::ordered_json raw = nlohmann::ordered_json::object();  // the whole object, for callers that need more

    // Throws BackendError when "id" is missing or not a text.
    static BackendUser fromJson(const nlohmann::ordered_json& json);
};

// A signed-in session. The tokens are secrets: never log or show them.
struct BackendSession {
    QString accessToken;
    QString tokenType = QStringLiteral("bearer");
    QString refreshToken;
    qint64 expiresIn = 0;  // seconds, as granted
    qint64 expiresAt = 0;  // epoch seconds
    BackendUser user;

    // Reads a token answer (or the stored form). Throws BackendError when the tokens or the
    // user are missing. A missing "expires_at" is computed from "expires_in" and now.
    static BackendSession fromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json toJson() const;

    bool expiresWithin(std::chrono::seconds margin) const;
};

// The service's auth-state changes, with their wire names ("SIGNED_IN", ...).
enum class AuthChangeEvent {
    initialSession,
    passwordRecovery,
    signedIn,
    signedOut,
    tokenRefreshed,
    userUpdated,
    mfaChallengeVerified,
};

namespace AuthChangeEvents {
QString name(AuthChangeEvent event);
}

struct AuthStateChange {
    AuthChangeEvent event;
    std::optional<BackendSession> session;  // absent after a sign-out or without a stored session
};

// What sign-in, sign-up, code exchange and one-time-code verification answer.
// A sign-up that needs an e-mail confirmation carries a user without a session.
struct AuthResponse {
    std::optional<BackendSession> session;
    std::optional<BackendUser> user;
};

// One-time-code kinds of the verify and resend calls.
enum class OtpType { signup, recovery, magiclink, email, emailChange };

namespace OtpTypes {
QString wireName(OtpType type);  // "signup", "recovery", "magiclink", "email", "email_change"
}
