#pragma once

#include "core/utils/api_error_model.h"

#include <QString>

#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

template <typename T>
struct Success {
    T data;
};

struct Failure {
    ApiErrorModel error;
};

// The answer of every data-source and repository operation. An "empty" success is
// expressed through T itself (std::optional<...>, an empty vector, or std::monostate).
template <typename T>
class ApiResult {
public:
    ApiResult(Success<T> success) : value_(std::move(success)) {}
    ApiResult(Failure failure) : value_(std::move(failure)) {}

    static ApiResult failure(QString message, FailureKind kind = {}) {
        ApiErrorModel error(std::move(message));
        error.kind = kind;
        return Failure{std::move(error)};
    }

    bool isSuccess() const { return std::holds_alternative<Success<T>>(value_); }
    bool isFailure() const { return !isSuccess(); }

    const T& data() const& { return std::get<Success<T>>(value_).data; }
    T&& data() && { return std::move(std::get<Success<T>>(value_).data); }
    const ApiErrorModel& error() const { return std::get<Failure>(value_).error; }

    // One line for the debug log: "Success(data: true)" or "Failure(error: ApiErrorModel(...))".
    QString toString() const {
        if (isFailure()) return QStringLiteral("Failure(error: ") + error().toString() + QLatin1Char(')');
        const T& value = data();
        if constexpr (std::is_same_v<T, bool>) {
            return QStringLiteral("Success(data: ") + (value ? QStringLiteral("true") : QStringLiteral("false")) +
                   QLatin1Char(')');
        } else if constexpr (std::is_arithmetic_v<T>) {
            return QStringLiteral("Success(data: ") + QString::number(value) + QLatin1Char(')');
        } else if constexpr (std::is_same_v<T, QString>) {
            return QStringLiteral("Success(data: ") + value + QLatin1Char(')');
        } else {
            return QStringLiteral("Success");
        }
    }

    // Carries a failure over to a result of another type.
    template <typename U>
    ApiResult<U> castFailure() const {
        return Failure{error()};
    }

private:
    std::variant<Success<T>, Failure> value_;
};

using VoidResult = ApiResult<std::monostate>;
inline VoidResult successVoid() { return Success<std::monostate>{}; }

// fn's value as a success, or the exception it threw as a failure (its text, and its kind
// when it carried one).
template <typename T, typename Fn>
ApiResult<T> resultOf(Fn&& fn) {
    try {
        return Success<T>{fn()};
    } catch (const std::exception& e) {
        return ApiResult<T>{Failure{errorOf(e)}};
    }
}
