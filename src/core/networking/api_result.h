#pragma once

#include "core/networking/models/api_error_model.h"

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

    static ApiResult failure(QString message) { return Failure{ApiErrorModel(std::move(message))}; }

    bool isSuccess() const { return std::holds_alternative<Success<T>>(value_); }
    bool isFailure() const { return !isSuccess(); }

    const T& data() const& { return std::get<Success<T>>(value_).data; }
    T&& data() && { return std::move(std::get<Success<T>>(value_).data); }
    const ApiErrorModel& error() const { return std::get<Failure>(value_).error; }

    // Carries a failure over to a result of another type.
    template <typename U>
    ApiResult<U> castFailure() const { return Failure{error()}; }

private:
    std::variant<Success<T>, Failure> value_;
};

using VoidResult = ApiResult<std::monostate>;
inline VoidResult successVoid() { return Success<std::monostate>{}; }
