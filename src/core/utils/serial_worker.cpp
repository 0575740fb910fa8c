#include "core/utils/serial_worker.h"

#include <QThread>

SerialWorker::SerialWorker(const QString& name) {
    thread_.reset(QThread::create([this] { loop(); }));
    thread_->setObjectName(name);
    thread_->start();
}

SerialWorker::~SerialWorker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_one();
    thread_->wait();
}

void SerialWorker::start(std::function<void()> fn, int priority) {
    {
        const std::lock_guard lock(mutex_);
        queue_.emplace(priority, std::move(fn));
    }
    queued_.notify_one();
}

void SerialWorker::waitForDone() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return queue_.empty() && !running_; });
}

void SerialWorker::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and everything queued has run
        std::function<void()> fn = std::move(queue_.begin()->second);
        queue_.erase(queue_.begin());
        running_ = true;
        lock.unlock();
        fn();
        fn = nullptr;  // what the work captured goes before a waiter hears it is done
        lock.lock();
        running_ = false;
        if (queue_.empty()) {
            lock.unlock();
            done_.notify_all();
            lock.lock();
        }
    }
}
