#include "core/networking/backend_errors.h"
#include "features/auth/data/mapping/auth_error_mapper.h"

#include <gtest/gtest.h>

#include <optional>

using auth::AuthErrorMapper;

namespace {

const char* const kCredentials = "Incorrect email or password. Please try again.";
const char* const kExists = "An account with this email already exists.";
const char* const kVerify = "Please verify your email before signing in.";
const char* const kWeak = "Password is too weak. Please choose a stronger password.";
const char* const kTooMany = "Too many attempts. Please wait a moment and try again.";
const char* const kNoAccount = "No account found with this email.";
const char* const kSame = "New password must be different from your current password.";
const char* const kEmail = "Please enter a valid email address.";
const char* const kNetwork = "Network error. Please check your connection and try again.";
const char* const kFailed = "Authentication failed. Please try again.";

struct Row {
    std::optional<const char*> code;
    const char* message;
    const char* expected;
};

TEST(AuthErrorMapper, CodesFirstThenTheLowerCasedMessage) {
    const Row rows[] = {
        {"invalid_credentials", "", kCredentials},
        {"user_already_exists", "", kExists},
        {"user_already_registered", "", kExists},
        {"email_not_confirmed", "", kVerify},
        {"weak_password", "", kWeak},
        {"over_email_send_rate_limit", "", kTooMany},
        {"over_request_rate_limit", "", kTooMany},
        {"user_not_found", "", kNoAccount},
        {"same_password", "", kSame},
        {"invalid_email", "", kEmail},
        {std::nullopt, "Invalid Login Credentials", kCredentials},
        {std::nullopt, "User already registered", kExists},
        {std::nullopt, "Email address already registered by another user", kExists},
        {std::nullopt, "Identity ALREADY EXISTS", kExists},
        {std::nullopt, "Email not confirmed", kVerify},
        {std::nullopt, "email rate limit exceeded", kTooMany},
        {std::nullopt, "Too many requests", kTooMany},
        {std::nullopt, "Network error: Connection refused", kNetwork},
        {std::nullopt, "SocketException: host lookup failed", kNetwork},
        {std::nullopt, "Something odd", kFailed},
        // The code decides before the message.
        {"weak_password", "email rate limit exceeded", kWeak},
        // Codes compare exactly; an unknown code falls through to the message.
        {"Invalid_Credentials", "", kFailed},
        {"unexpected_failure", "too many connections", kTooMany},
        {"", "", kFailed},
    };
    for (const Row& row : rows) {
        const std::optional<QString> code =
            row.code ? std::optional<QString>(QString::fromLatin1(*row.code)) : std::nullopt;
        const AuthError error(QString::fromLatin1(row.message), 400, code);
        EXPECT_EQ(AuthErrorMapper::map(error), QString::fromLatin1(row.expected))
            << (row.code ? *row.code : "(none)") << " / " << row.message;
    }
}

TEST(AuthErrorMapper, OtherErrorsGiveTheGenericSentence) {
    EXPECT_EQ(AuthErrorMapper::map(std::runtime_error("invalid login credentials")),
              QStringLiteral("Something went wrong. Please try again."));
    EXPECT_EQ(AuthErrorMapper::map(BackendError(QStringLiteral("Malformed answer"))),
              QStringLiteral("Something went wrong. Please try again."));
    // A request that could not be sent is an auth error carrying the transport's text.
    EXPECT_EQ(AuthErrorMapper::map(AuthError(QStringLiteral("Network error: Connection refused"), 0, std::nullopt, true)),
              QString::fromLatin1(kNetwork));
}

}  // namespace
