#pragma once

#include <QString>

#include <optional>

// Checks of the account screens' fields. Each answers nothing for an acceptable value,
// else the translated text of "errors.required_field", "errors.invalid_email" or
// "errors.short_password" in the language of the moment.
class Validators {
public:
    static std::optional<QString> validateEmail(const std::optional<QString>& value);
    static std::optional<QString> validatePassword(const std::optional<QString>& value);
    static std::optional<QString> validateRequired(const std::optional<QString>& value);
};
