#pragma once

#include "core/utils/api_result.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>

#include <exception>
#include <optional>

// A data-layer answer as a state holder awaits it: an exception the data layer let through
// (the database closed for a restore, say) becomes a failure with its text, so the holder
// shows its error state instead of loading for ever. Bind the task to a local before
// co_await, as with every awaitable.
namespace SettledDetail {

inline QString messageOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

template <typename T, typename Awaitable>
QCoro::Task<ApiResult<T>> settle(Awaitable pending) {
    std::optional<ApiResult<T>> result;
    std::exception_ptr error;
    try {
        result.emplace(co_await std::move(pending));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) co_return ApiResult<T>::failure(messageOf(error));
    co_return std::move(*result);
}

}  // namespace SettledDetail

template <typename T>
QCoro::Task<ApiResult<T>> settled(QFuture<ApiResult<T>> pending) {
    return SettledDetail::settle<T>(std::move(pending));
}

template <typename T>
QCoro::Task<ApiResult<T>> settled(QCoro::Task<ApiResult<T>> pending) {
    return SettledDetail::settle<T>(std::move(pending));
}
