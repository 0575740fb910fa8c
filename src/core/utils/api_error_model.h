#pragma once

#include "core/utils/app_error_code.h"
#include "core/utils/failure_kind.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <exception>
#include <optional>

struct ApiErrorModel {
    std::optional<AppErrorCode> code;
    QString message;
    std::optional<nlohmann::ordered_json> details;  // a JSON object when present
    bool retryable = false;
    // Made here, never read from or written to JSON.
    FailureKind kind;

    ApiErrorModel() = default;
    explicit ApiErrorModel(QString message, std::optional<AppErrorCode> code = std::nullopt,
                           std::optional<nlohmann::ordered_json> details = std::nullopt, bool retryable = false);

    // Always the four keys code, message, details, retryable, in that order.
    nlohmann::ordered_json toJson() const;
    // Throws nlohmann::json::type_error when a key holds a value of the wrong JSON type.
    static ApiErrorModel fromJson(const nlohmann::ordered_json& json);
    // "ApiErrorModel(code: ..., message: ..., retryable: ..., details: ...)"
    QString toString() const;

    bool operator==(const ApiErrorModel&) const = default;
};

// The failure for a caught exception: its text, and its kind when it is a KindedError.
ApiErrorModel errorOf(const std::exception& error);
