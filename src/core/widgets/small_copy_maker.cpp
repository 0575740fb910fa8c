#include "core/widgets/small_copy_maker.h"

#include "core/widgets/thumbnail_files.h"

#include <QFileInfo>
#include <QSet>
#include <QThread>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sched.h>
#endif

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

struct SmallCopyMaker::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<QString> waiting;
    QSet<QString> queued;
    int added = 0;
    bool stopping = false;
    bool busy = false;
    std::atomic<int> made = 0;
    std::atomic<int> failed = 0;
    std::unique_ptr<QThread> thread;
#ifdef Q_OS_LINUX
    pthread_t native{};
#endif
    bool started = false;
};

SmallCopyMaker::SmallCopyMaker(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>()) {
    Shared* shared = shared_.get();
    // The thread ends in the destructor, before this object does.
    shared->thread.reset(QThread::create([shared, this] {
        std::unique_lock lock(shared->mutex);
#ifdef Q_OS_LINUX
        shared->native = pthread_self();
#endif
        shared->started = true;
        for (;;) {
            shared->wake.wait(lock, [shared] { return shared->stopping || !shared->waiting.empty(); });
            if (shared->stopping) return;
            const QString picture = shared->waiting.front();
            shared->waiting.pop_front();
            shared->queued.remove(picture);
            shared->busy = true;
            lock.unlock();
            // A copy already there costs a look at the disk, not a read of the picture.
            const QString copy = ThumbnailFiles::pathFor(picture);
            if (copy.isEmpty() || !QFileInfo::exists(copy)) {
                if (ThumbnailFiles::prepare(picture))
                    ++shared->made;
                else
                    ++shared->failed;
            }
            lock.lock();
            shared->busy = false;
            if (shared->waiting.empty() && !shared->stopping)
                QMetaObject::invokeMethod(
                    this, [this] { Q_EMIT idle(); }, Qt::QueuedConnection);
        }
    }));
    // SCHED_IDLE where the system has it: runs only on a processor nothing else wants.
    shared->thread->start(QThread::IdlePriority);
}

SmallCopyMaker::~SmallCopyMaker() {
    {
        std::lock_guard lock(shared_->mutex);
#if defined(Q_OS_LINUX) && defined(SCHED_IDLE)
        // The copy being made is finished at normal priority: on a busy machine a thread at
        // idle priority gets a sliver of a processor, and the window's close waits for it.
        if (shared_->started && shared_->busy) {
            const sched_param normal{};
            pthread_setschedparam(shared_->native, SCHED_OTHER, &normal);
        }
#endif
        shared_->stopping = true;
        shared_->waiting.clear();
    }
    shared_->wake.notify_all();
    shared_->thread->wait();
}

void SmallCopyMaker::add(const QStringList& pictures) {
    {
        std::lock_guard lock(shared_->mutex);
        for (const QString& picture : pictures) {
            if (picture.isEmpty() || shared_->queued.contains(picture)) continue;
            shared_->queued.insert(picture);
            ++shared_->added;
            shared_->waiting.push_back(picture);
        }
    }
    shared_->wake.notify_one();
}

bool SmallCopyMaker::isIdle() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->waiting.empty() && !shared_->busy;
}

int SmallCopyMaker::addedCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->added;
}

int SmallCopyMaker::madeCount() const { return shared_->made; }

int SmallCopyMaker::failedCount() const { return shared_->failed; }
