#include "core/format/validators.h"

#include "core/localization/localization.h"

#include <QRegularExpression>

namespace {

bool isBlank(const std::optional<QString>& value) { return !value || value->trimmed().isEmpty(); }

// \A and \z: "$" would also accept a trailing line break.
const QRegularExpression& emailPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("\\A[A-Za-z0-9_.\\-]+@([A-Za-z0-9_\\-]+\\.)+[A-Za-z0-9_\\-]{2,4}\\z"));
    return pattern;
}

}  // namespace

std::optional<QString> Validators::validateEmail(const std::optional<QString>& value) {
    if (isBlank(value)) return trKey("errors.required_field");
    if (!emailPattern().match(*value).hasMatch()) return trKey("errors.invalid_email");
    return std::nullopt;
}

std::optional<QString> Validators::validatePassword(const std::optional<QString>& value) {
    if (isBlank(value)) return trKey("errors.required_field");
    if (value->size() < 6) return trKey("errors.short_password");
    return std::nullopt;
}

std::optional<QString> Validators::validateRequired(const std::optional<QString>& value) {
    if (isBlank(value)) return trKey("errors.required_field");
    return std::nullopt;
}
