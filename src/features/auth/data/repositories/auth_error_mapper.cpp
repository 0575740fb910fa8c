#include "features/auth/data/repositories/auth_error_mapper.h"

#include "core/networking/backend_errors.h"

#include <utility>

namespace auth {

namespace {

constexpr const char* kRetryAfterKey = "retryAfterSeconds";
constexpr const char* kAlreadyExists = "auth.errors.alreadyExists";
constexpr const char* kNotConfirmed = "auth.errors.emailNotConfirmed";
constexpr const char* kCredentials = "auth.errors.incorrectCredentials";
constexpr const char* kRateLimited = "auth.errors.rateLimited";

}  // namespace

ApiErrorModel AuthErrorMapper::failure(const char* key, bool retryable) {
    return ApiErrorModel(QString::fromLatin1(key), std::nullopt, std::nullopt, retryable);
}

ApiErrorModel AuthErrorMapper::map(const std::exception& error) {
    if (const auto* auth = dynamic_cast<const ::AuthError*>(&error)) return mapAuthException(*auth);
    if (const auto* backend = dynamic_cast<const BackendError*>(&error)) {
        switch (backend->kind()) {
        case BackendFailureKind::timeout: return failure("auth.errors.timeout", true);
        case BackendFailureKind::noConnection: return failure("auth.errors.noConnection", true);
        default: break;
        }
    }
    return somethingWentWrong();
}

ApiErrorModel AuthErrorMapper::mapAuthException(const ::AuthError& error) {
    const QString code = error.code().value_or(QString());
    auto rateLimited = [&] {
        ApiErrorModel limited = failure(kRateLimited, true);
        if (const auto wait = error.retryAfter(); wait && wait->count() > 0)
            limited.details = nlohmann::ordered_json{{kRetryAfterKey, wait->count()}};
        return limited;
    };
    switch (error.kind()) {
    case BackendFailureKind::timeout: return failure("auth.errors.timeout", true);
    case BackendFailureKind::noConnection: return failure("auth.errors.noConnection", true);
    case BackendFailureKind::rateLimited: return rateLimited();
    case BackendFailureKind::serverError: return failure("auth.errors.serverError", true);
    case BackendFailureKind::badAnswer: return failure("auth.errors.badAnswer");
    case BackendFailureKind::refused: break;
    }

    // The service refused the request: its code says why.
    static const std::pair<const char*, const char*> byCode[] = {
        {"invalid_credentials", kCredentials},         {"user_already_exists", kAlreadyExists},
        {"user_already_registered", kAlreadyExists},   {"email_not_confirmed", kNotConfirmed},
        {"weak_password", "auth.errors.weakPassword"}, {"user_not_found", "auth.errors.userNotFound"},
        {"same_password", "auth.errors.samePassword"}, {"invalid_email", "auth.errors.invalidEmail"},
    };
    if (code == QLatin1String("over_email_send_rate_limit") || code == QLatin1String("over_request_rate_limit"))
        return rateLimited();
    for (const auto& [known, key] : byCode)
        if (code == QLatin1String(known)) return failure(key);

    // Answers of the older shape may come without a code.
    const QString message = error.message().toLower();
    static const std::pair<const char*, const char*> byMessage[] = {
        {"invalid login credentials", kCredentials},
        {"already registered", kAlreadyExists},
        {"already exists", kAlreadyExists},
        {"email not confirmed", kNotConfirmed},
    };
    for (const auto& [part, key] : byMessage)
        if (message.contains(QLatin1String(part))) return failure(key);
    if (message.contains(QLatin1String("rate limit")) || message.contains(QLatin1String("too many")))
        return rateLimited();
    return authenticationFailed();
}

std::optional<std::chrono::seconds> AuthErrorMapper::retryAfter(const ApiErrorModel& error) {
    if (!error.details || !error.details->is_object()) return std::nullopt;
    const auto it = error.details->find(kRetryAfterKey);
    if (it == error.details->end() || !it->is_number_integer()) return std::nullopt;
    const auto seconds = it->get<std::int64_t>();
    if (seconds <= 0) return std::nullopt;
    return std::chrono::seconds(seconds);
}

}  // namespace auth
