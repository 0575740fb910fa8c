#include "core/utils/serial_worker.h"
#include "core/utils/background.h"

#include "support/test_env.h"

#include <QFutureWatcher>
#include <QThread>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(SerialWorker, RunsOneAtATimeHighestPriorityFirstAndEqualOnesInOrder) {
    SerialWorker worker(QStringLiteral("test"));
    std::mutex mutex;
    std::vector<std::string> ran;
    const auto note = [&](std::string name) {
        const std::lock_guard lock(mutex);
        ran.push_back(std::move(name));
    };
    // The first piece holds the thread until everything below is queued, so the order comes
    // from the queue alone.
    std::promise<void> started;
    std::promise<void> release;
    worker.start([&] {
        started.set_value();
        release.get_future().wait();
        note("first");
    });
    started.get_future().wait();
    const std::pair<const char*, int> queued[] = {{"low", -5}, {"a", 0},       {"high", 7},
                                                  {"b", 0},    {"lowest", -9}, {"c", 0}};
    for (const auto& [name, priority] : queued)
        worker.start([&note, name = std::string(name)] { note(name); }, priority);
    release.set_value();
    worker.waitForDone();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "high", "a", "b", "c", "low", "lowest"}));
}

TEST(SerialWorker, WaitsForWhatIsRunningAndEndsOnlyAfterTheQueue) {
    std::vector<int> ran;
    QThread* thread = nullptr;
    {
        SerialWorker worker(QStringLiteral("test"));
        worker.start([&] {
            thread = QThread::currentThread();
            QThread::yieldCurrentThread();
            ran.push_back(1);
        });
        worker.waitForDone();
        ASSERT_EQ(ran.size(), 1u);
        EXPECT_NE(thread, QThread::currentThread());
        for (int i = 2; i <= 50; ++i) worker.start([&ran, i] { ran.push_back(i); });
    }  // its end runs what was queued
    ASSERT_EQ(ran.size(), 50u);
    EXPECT_EQ(ran.back(), 50);
}

// A future of work on the worker carries its result, or the very exception it threw, to a
// waiting thread and to a coroutine, and tells a watcher once.
TEST(SerialWorker, FuturesCarryResultsAndExceptionsToWaitersAndCoroutines) {
    SerialWorker worker(QStringLiteral("test"));
    auto waited = runOn(&worker, [] { return std::string("kept"); });
    waited.waitForFinished();
    EXPECT_EQ(waited.result(), "kept");

    QFutureWatcher<int> watcher;
    int finished = 0;
    int resultSignals = 0;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, [&] { ++finished; });
    QObject::connect(&watcher, &QFutureWatcherBase::resultReadyAt, [&] { ++resultSignals; });
    auto watched = runOn(&worker, [] { return 42; });
    watcher.setFuture(watched);
    EXPECT_EQ(TestEnv::wait(watched), 42);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return finished == 1; }));
    TestEnv::flushEvents();
    EXPECT_EQ(finished, 1);
    EXPECT_LE(resultSignals, 1);
    EXPECT_EQ(watched.resultCount(), 1);

    auto failing = runOn(&worker, []() -> int { throw std::invalid_argument("bad input"); });
    EXPECT_THROW(TestEnv::wait(failing), std::invalid_argument);
    auto after = runOn(&worker, [] { return 7; });
    after.waitForFinished();
    EXPECT_EQ(after.result(), 7);
}

}  // namespace
