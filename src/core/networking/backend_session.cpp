#include "core/networking/backend_session.h"

#include "core/networking/backend_errors.h"

#include <QDateTime>

namespace {

std::optional<QString> optionalText(const nlohmann::ordered_json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QString requiredText(const nlohmann::ordered_json& json, const char* key, const char* what) {
    auto value = optionalText(json, key);
    if (!value || value->isEmpty())
        throw BackendError(QStringLiteral("Malformed %1 from the backend: \"%2\" is missing")
                               .arg(QLatin1String(what), QLatin1String(key)));
    return *value;
}

}  // namespace

BackendUser BackendUser::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) throw BackendError(QStringLiteral("Malformed user from the backend: not an object"));
    BackendUser user;
    user.id = requiredText(json, "id", "user");
    user.email = optionalText(json, "email");
    user.emailConfirmedAt = optionalText(json, "email_confirmed_at");
    if (!user.emailConfirmedAt) user.emailConfirmedAt = optionalText(json, "confirmed_at");
    auto metadata = json.find("user_metadata");
    if (metadata != json.end() && metadata->is_object()) user.userMetadata = *metadata;
    user.raw = json;
    return user;
}

BackendSession BackendSession::fromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) throw BackendError(QStringLiteral("Malformed session from the backend: not an object"));
    BackendSession session;
    session.accessToken = requiredText(json, "access_token", "session");
    session.refreshToken = requiredText(json, "refresh_token", "session");
    session.tokenType = optionalText(json, "token_type").value_or(QStringLiteral("bearer"));
    auto number = [&](const char* key) -> std::optional<qint64> {
        auto it = json.find(key);
        if (it == json.end() || !it->is_number()) return std::nullopt;
        return it->get<qint64>();
    };
    session.expiresIn = number("expires_in").value_or(3600);
    session.expiresAt = number("expires_at").value_or(QDateTime::currentSecsSinceEpoch() + session.expiresIn);
    auto user = json.find("user");
    if (user == json.end())
        throw BackendError(QStringLiteral("Malformed session from the backend: \"user\" is missing"));
    session.user = BackendUser::fromJson(*user);
    return session;
}

nlohmann::ordered_json BackendSession::toJson() const {
    return nlohmann::ordered_json{
        {"access_token", accessToken.toStdString()},
        {"token_type", tokenType.toStdString()},
        {"expires_in", expiresIn},
        {"expires_at", expiresAt},
        {"refresh_token", refreshToken.toStdString()},
        {"user", user.raw},
    };
}

bool BackendSession::expiresWithin(std::chrono::seconds margin) const {
    return expiresAt - QDateTime::currentSecsSinceEpoch() <= margin.count();
}

QString AuthChangeEvents::name(AuthChangeEvent event) {
    switch (event) {
    case AuthChangeEvent::initialSession: return QStringLiteral("INITIAL_SESSION");
    case AuthChangeEvent::passwordRecovery: return QStringLiteral("PASSWORD_RECOVERY");
    case AuthChangeEvent::signedIn: return QStringLiteral("SIGNED_IN");
    case AuthChangeEvent::signedOut: return QStringLiteral("SIGNED_OUT");
    case AuthChangeEvent::tokenRefreshed: return QStringLiteral("TOKEN_REFRESHED");
    case AuthChangeEvent::userUpdated: return QStringLiteral("USER_UPDATED");
    case AuthChangeEvent::mfaChallengeVerified: return QStringLiteral("MFA_CHALLENGE_VERIFIED");
    }
    return {};
}

QString OtpTypes::wireName(OtpType type) {
    switch (type) {
    case OtpType::signup: return QStringLiteral("signup");
    case OtpType::recovery: return QStringLiteral("recovery");
    case OtpType::magiclink: return QStringLiteral("magiclink");
    case OtpType::email: return QStringLiteral("email");
    case OtpType::emailChange: return QStringLiteral("email_change");
    }
    return {};
}
