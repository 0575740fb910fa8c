#include "features/auth/data/mapping/auth_error_mapper.h"

#include "core/networking/backend_errors.h"

#include <utility>

namespace auth {

namespace {

const QString kAlreadyExists = QStringLiteral("An account with this email already exists.");
const QString kNotConfirmed = QStringLiteral("Please verify your email before signing in.");
const QString kTooMany = QStringLiteral("Too many attempts. Please wait a moment and try again.");

}  // namespace

QString AuthErrorMapper::map(const std::exception& error) {
    if (const auto* auth = dynamic_cast<const ::AuthError*>(&error)) return mapAuthException(*auth);
    return somethingWentWrong();
}

QString AuthErrorMapper::mapAuthException(const ::AuthError& error) {
    static const std::pair<const char*, QString> byCode[] = {
        {"invalid_credentials", incorrectCredentials()},
        {"user_already_exists", kAlreadyExists},
        {"user_already_registered", kAlreadyExists},
        {"email_not_confirmed", kNotConfirmed},
        {"weak_password", QStringLiteral("Password is too weak. Please choose a stronger password.")},
        {"over_email_send_rate_limit", kTooMany},
        {"over_request_rate_limit", kTooMany},
        {"user_not_found", QStringLiteral("No account found with this email.")},
        {"same_password", QStringLiteral("New password must be different from your current password.")},
        {"invalid_email", QStringLiteral("Please enter a valid email address.")},
    };
    const QString code = error.code().value_or(QString());
    for (const auto& [known, sentence] : byCode)
        if (code == QLatin1String(known)) return sentence;

    const QString message = error.message().toLower();
    static const std::pair<const char*, QString> byMessage[] = {
        {"invalid login credentials", incorrectCredentials()},
        {"already registered", kAlreadyExists},
        {"already exists", kAlreadyExists},
        {"email not confirmed", kNotConfirmed},
        {"rate limit", kTooMany},
        {"too many", kTooMany},
        {"network", QStringLiteral("Network error. Please check your connection and try again.")},
        {"socket", QStringLiteral("Network error. Please check your connection and try again.")},
    };
    for (const auto& [part, sentence] : byMessage)
        if (message.contains(QLatin1String(part))) return sentence;
    return authenticationFailed();
}

}  // namespace auth
