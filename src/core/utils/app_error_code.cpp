#include "core/utils/app_error_code.h"

#include <array>
#include <utility>

namespace {
struct Entry {
    AppErrorCode code;
    const char* wire;
    const char* name;
};
constexpr std::array<Entry, 8> kEntries{{
    {AppErrorCode::unauthenticated, "UNAUTHENTICATED", "unauthenticated"},
    {AppErrorCode::notFound, "NOT_FOUND", "notFound"},
    {AppErrorCode::validationFailed, "VALIDATION_FAILED", "validationFailed"},
    {AppErrorCode::alreadyExists, "ALREADY_EXISTS", "alreadyExists"},
    {AppErrorCode::noOpRejected, "NO_OP_REJECTED", "noOpRejected"},
    {AppErrorCode::accountBlocked, "ACCOUNT_BLOCKED", "accountBlocked"},
    {AppErrorCode::serverError, "SERVER_ERROR", "serverError"},
    {AppErrorCode::unknown, "UNKNOWN", "unknown"},
}};

const Entry& entryFor(AppErrorCode code) { return kEntries[static_cast<std::size_t>(code)]; }
}  // namespace

namespace AppErrorCodes {
QString toJson(AppErrorCode code) { return QString::fromLatin1(entryFor(code).wire); }

AppErrorCode fromJson(const std::optional<QString>& text) {
    if (!text) return AppErrorCode::unknown;
    // "UNKNOWN" is not a recognised wire text on input; it maps to unknown all the same.
    for (std::size_t i = 0; i + 1 < kEntries.size(); ++i) {
        if (*text == QLatin1String(kEntries[i].wire)) return kEntries[i].code;
    }
    return AppErrorCode::unknown;
}

QString toString(AppErrorCode code) {
    return QStringLiteral("AppErrorCode.") + QString::fromLatin1(entryFor(code).name);
}
}  // namespace AppErrorCodes
