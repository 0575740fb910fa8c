#pragma once

#include <QFuture>
#include <QFutureInterface>
#include <QMutexLocker>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace BackgroundDetail {
// The future's state, finished as cancelled when the work never ran (as a QPromise is).
template <typename R>
struct Answer {
    QFutureInterface<R> state;
    Answer() { state.reportStarted(); }
    ~Answer() {
        if (!state.isFinished()) {
            state.reportCanceled();
            state.reportFinished();
        }
    }
    Answer(const Answer&) = delete;
    Answer& operator=(const Answer&) = delete;
};
}  // namespace BackgroundDetail

// Runs fn on the given pool (a QThreadPool or a SerialWorker) and answers a QFuture that
// carries fn's result or, unlike QtConcurrent::run, the very exception fn threw (so co_await
// rethrows it unchanged). Queued work of a higher priority starts first.
template <typename Pool, typename Fn>
auto runOn(Pool* pool, Fn&& fn, int priority = 0) -> QFuture<std::invoke_result_t<std::decay_t<Fn>>> {
    using R = std::invoke_result_t<std::decay_t<Fn>>;
    auto answer = std::make_shared<BackgroundDetail::Answer<R>>();
    QFuture<R> future = answer->state.future();
    pool->start(
        [answer, fn = std::forward<Fn>(fn)]() mutable {
            QFutureInterface<R>& state = answer->state;
            try {
                if constexpr (std::is_void_v<R>) {
                    fn();
                } else {
                    R result = fn();
                    // Stored without telling the future's watchers: finishing tells them once.
                    // Each telling wakes the waiting thread while this one holds the future's
                    // lock, which that thread then waits for.
                    const QMutexLocker lock(&state.mutex());
                    state.resultStoreBase().moveResult(-1, std::move(result));
                }
            } catch (...) {
                state.reportException(std::current_exception());
            }
            state.reportFinished();
        },
        priority);
    return future;
}

// Work that grows with the data (file copies, compression) but needs no database.
template <typename Fn>
auto runInBackground(Fn&& fn) {
    return runOn(QThreadPool::globalInstance(), std::forward<Fn>(fn));
}
