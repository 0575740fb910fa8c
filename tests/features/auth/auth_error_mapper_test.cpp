#include "features/auth/data/repositories/auth_error_mapper.h"
#include "core/networking/backend_errors.h"

#include <gtest/gtest.h>

#include <optional>

using auth::AuthErrorMapper;
using namespace std::chrono_literals;

namespace {

struct Row {
    int status;
    std::optional<const char*> code;
    const char* message;
    std::optional<BackendFailureKind> kind;  // none: from the status
    const char* expected;
};

TEST(AuthErrorMapper, TheKindDecidesThenTheCodeOfARefusal) {
    const Row rows[] = {
        // What went wrong on the way, whatever the text says.
        {0, std::nullopt, "Timeout: no answer from the backend within 20000 ms", BackendFailureKind::timeout,
         "auth.errors.timeout"},
        {0, std::nullopt, "Network error: Connection refused", BackendFailureKind::noConnection,
         "auth.errors.noConnection"},
        {0, std::nullopt, "Connection closed", BackendFailureKind::noConnection, "auth.errors.noConnection"},
        {500, "unexpected_failure", "Invalid login credentials", std::nullopt, "auth.errors.serverError"},
        {503, std::nullopt, "", std::nullopt, "auth.errors.serverError"},
        {200, std::nullopt, "Malformed answer from the auth service", BackendFailureKind::badAnswer,
         "auth.errors.badAnswer"},
        {429, std::nullopt, "", std::nullopt, "auth.errors.rateLimited"},
        {429, "weak_password", "", std::nullopt, "auth.errors.rateLimited"},
        // A refusal: its code, exactly.
        {400, "invalid_credentials", "", std::nullopt, "auth.errors.incorrectCredentials"},
        {422, "user_already_exists", "", std::nullopt, "auth.errors.alreadyExists"},
        {400, "user_already_registered", "", std::nullopt, "auth.errors.alreadyExists"},
        {400, "email_not_confirmed", "", std::nullopt, "auth.errors.emailNotConfirmed"},
        {422, "weak_password", "email rate limit exceeded", std::nullopt, "auth.errors.weakPassword"},
        {400, "over_email_send_rate_limit", "", std::nullopt, "auth.errors.rateLimited"},
        {400, "over_request_rate_limit", "", std::nullopt, "auth.errors.rateLimited"},
        {404, "user_not_found", "", std::nullopt, "auth.errors.userNotFound"},
        {422, "same_password", "", std::nullopt, "auth.errors.samePassword"},
        {400, "invalid_email", "", std::nullopt, "auth.errors.invalidEmail"},
        // Without a known code, the older shape's message.
        {400, std::nullopt, "Invalid Login Credentials", std::nullopt, "auth.errors.incorrectCredentials"},
        {400, std::nullopt, "User already registered", std::nullopt, "auth.errors.alreadyExists"},
        {400, std::nullopt, "Identity ALREADY EXISTS", std::nullopt, "auth.errors.alreadyExists"},
        {400, std::nullopt, "Email not confirmed", std::nullopt, "auth.errors.emailNotConfirmed"},
        {400, "unexpected", "too many requests", std::nullopt, "auth.errors.rateLimited"},
        {400, "Invalid_Credentials", "", std::nullopt, "auth.errors.authenticationFailed"},
        // Words of the network in a refusal are no network failure.
        {400, std::nullopt, "Network error: socket", std::nullopt, "auth.errors.authenticationFailed"},
        {0, std::nullopt, "No code detected in the link.", std::nullopt, "auth.errors.authenticationFailed"},
    };
    for (const Row& row : rows) {
        const std::optional<QString> code =
            row.code ? std::optional<QString>(QString::fromLatin1(*row.code)) : std::nullopt;
        const AuthError error(QString::fromLatin1(row.message), row.status, code, row.kind);
        const ApiErrorModel mapped = AuthErrorMapper::map(error);
        EXPECT_EQ(mapped.message, QString::fromLatin1(row.expected))
            << row.status << " " << (row.code ? *row.code : "(none)") << " / " << row.message;
        EXPECT_FALSE(AuthErrorMapper::retryAfter(mapped));
    }
}

TEST(AuthErrorMapper, ARateLimitCarriesTheWaitTheServiceAskedFor) {
    AuthError limited(QStringLiteral("For security purposes, you can only request this after 40 seconds."), 429,
                      QStringLiteral("over_email_send_rate_limit"));
    limited.setRetryAfter(40s);
    const ApiErrorModel mapped = AuthErrorMapper::map(limited);
    EXPECT_EQ(mapped.message, QStringLiteral("auth.errors.rateLimited"));
    EXPECT_EQ(AuthErrorMapper::retryAfter(mapped), 40s);
    EXPECT_TRUE(mapped.retryable);
    // The number in the text is not read.
    limited.setRetryAfter(std::nullopt);
    EXPECT_FALSE(AuthErrorMapper::retryAfter(AuthErrorMapper::map(limited)));
}

TEST(AuthErrorMapper, OtherErrorsByTheirKindOrTheGenericMessage) {
    EXPECT_EQ(AuthErrorMapper::map(std::runtime_error("invalid login credentials")).message,
              QStringLiteral("auth.errors.somethingWentWrong"));
    EXPECT_EQ(AuthErrorMapper::map(BackendError(QStringLiteral("Malformed answer"))).message,
              QStringLiteral("auth.errors.somethingWentWrong"));
    EXPECT_EQ(AuthErrorMapper::map(BackendTransportError(QStringLiteral("Timeout: no answer"), true)).message,
              QStringLiteral("auth.errors.timeout"));
    EXPECT_EQ(AuthErrorMapper::map(BackendTransportError(QStringLiteral("Network error: x"), false)).message,
              QStringLiteral("auth.errors.noConnection"));
}

}  // namespace
