#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QTemporaryDir>

class QWidget;

#include <QCoro/QCoroFuture>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace TestEnv {
// Points HOME-like variables (XDG dirs, LOCALAPPDATA, AMBREL_DEBUG_LOG) into one
// temporary folder per test process, so tests never touch the user's files.
void isolateProcess();
// Translations from the build tree's assets.
void afterApplication();
// The per-process temporary root.
QString root();

// A limit for a hung test only: no waiting test is meant to reach it, however busy the machine.
inline constexpr int kHungTestMs = 60000;

// Spins the event loop until pred holds or timeoutMs passes; answers pred().
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = kHungTestMs);

// Delivers posted events, queued calls, due timers and deferred deletes until a pass
// delivers none: work that only needs the event loop, however busy the machine. Work on
// other threads or behind a timer with an interval is waited for with waitUntil.
void flushEvents();

// Flushes events and waits until no animation of a widget has time left to run (endless
// ones aside), so that a picture shows the end state whatever the machine's speed. Given a
// widget, also until nothing visible in it shows loading (an endless animation running).
void waitForAnimations(QWidget* loadedIn = nullptr);

// Delivers what is already posted, then waits until pred holds: for a check that follows
// a step whose effect may need events, a thread or a timer; answers pred().
bool waitFor(const std::function<bool()>& pred);

// Waits until the application's thread pool runs nothing, then delivers what its work
// posted: every answer of work started in the background has come in.
void waitForBackgroundWork();

// Runs a task to completion on this thread's event loop and answers its result,
// rethrowing its exception. A task known to be long (a pass over a whole history under the
// sanitizers) is given more than the hung-test limit.
template <typename T>
T wait(QCoro::Task<T> task, int timeoutMs = kHungTestMs) {
    std::exception_ptr error;
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
            } else {
                result.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    };
    runner();
    waitUntil([&] { return done; }, timeoutMs);
    if (!done) throw std::runtime_error("TestEnv::wait: timed out");
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

template <typename T>
T wait(QFuture<T> future) {
    return wait([](QFuture<T> f) -> QCoro::Task<T> { co_return co_await f; }(std::move(future)));
}

// The last floating message shown in the window that serves `context`, even when it has
// already gone: a busy machine can starve the loop past a message's display time.
QString lastMessage(QWidget* context);

// Reads the whole debug log after all queued lines are written.
QString readDebugLog();

// A barcode scanner: the text's characters and Enter as key presses on the window, which
// hands them to whatever holds its keyboard (an open search view included).
void scan(QWidget* window, const QString& text);
}  // namespace TestEnv
