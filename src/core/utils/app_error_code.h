#pragma once

#include <QString>

#include <optional>

enum class AppErrorCode {
    unauthenticated,
    notFound,
    validationFailed,
    alreadyExists,
    noOpRejected,
    accountBlocked,
    serverError,
    unknown,
};

namespace AppErrorCodes {
// Wire text, e.g. "NOT_FOUND".
QString toJson(AppErrorCode code);
// Exact, case-sensitive match against the wire texts; anything else is `unknown`.
AppErrorCode fromJson(const std::optional<QString>& text);
// "AppErrorCode.notFound"
QString toString(AppErrorCode code);
}  // namespace AppErrorCodes
