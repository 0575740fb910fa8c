#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// Runs fn on the given pool and answers a QFuture that carries fn's result or, unlike
// QtConcurrent::run, the very exception fn threw (so co_await rethrows it unchanged). Queued
// work of a higher priority starts first.
template <typename Fn>
auto runOn(QThreadPool* pool, Fn&& fn, int priority = 0) -> QFuture<std::invoke_result_t<std::decay_t<Fn>>> {
    using R = std::invoke_result_t<std::decay_t<Fn>>;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    pool->start(
        [promise, fn = std::forward<Fn>(fn)]() mutable {
            try {
                if constexpr (std::is_void_v<R>) {
                    fn();
                } else {
                    promise->addResult(fn());
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        },
        priority);
    return future;
}

// Work that grows with the data (file copies, compression) but needs no database.
template <typename Fn>
auto runInBackground(Fn&& fn) {
    return runOn(QThreadPool::globalInstance(), std::forward<Fn>(fn));
}
