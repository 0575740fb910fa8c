#pragma once

#include "core/utils/api_error_model.h"

#include <QString>

#include <chrono>
#include <exception>
#include <optional>

class AuthError;

namespace auth {

// What the account screens say about a failed call. The failure's message is a translation
// key ("auth.errors.…"), translated where it is shown; a rate limit carries the wait the
// service asked for as details {"retryAfterSeconds": n}. Failures the user may simply try
// again (no answer, a fault of the service, a rate limit) are marked retryable.
class AuthErrorMapper {
public:
    // An error of the backend client by its kind, then (for a refusal) its code and
    // message; any other error gives the generic message.
    static ApiErrorModel map(const std::exception& error);
    static ApiErrorModel mapAuthException(const ::AuthError& error);

    // The service's wait carried by a failure of map(), if any.
    static std::optional<std::chrono::seconds> retryAfter(const ApiErrorModel& error);

    static ApiErrorModel somethingWentWrong() { return failure("auth.errors.somethingWentWrong"); }
    static ApiErrorModel incorrectCredentials() { return failure("auth.errors.incorrectCredentials"); }
    static ApiErrorModel unableToCreateAccount() { return failure("auth.errors.unableToCreateAccount"); }
    static ApiErrorModel authenticationFailed() { return failure("auth.errors.authenticationFailed"); }

private:
    static ApiErrorModel failure(const char* key, bool retryable = false);
};

}  // namespace auth
