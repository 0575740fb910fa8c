#pragma once

#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class QThread;

// One thread that runs queued work one piece at a time, the highest priority first and
// equal priorities in the order queued. Unlike a QThreadPool of one thread, it wakes the
// thread after letting go of its lock: on a processor the caller shares, the woken thread
// would otherwise run only to wait for that lock, and each hand-over cost several thread
// switches.
class SerialWorker {
public:
    explicit SerialWorker(const QString& name);
    // Waits for the queued work, then ends the thread.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // fn must not throw (runOn catches what its work throws).
    void start(std::function<void()> fn, int priority = 0);
    // Until nothing is queued or running.
    void waitForDone();

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable done_;
    std::multimap<int, std::function<void()>, std::greater<>> queue_;  // equal keys keep their order
    bool running_ = false;
    bool stopping_ = false;
    std::unique_ptr<QThread> thread_;
};
