#pragma once

#include <QString>

#include <chrono>
#include <memory>

// One running Ambrel per data folder: an exclusive lock on a file in it, taken before
// anything is opened and held while the object lives. The system drops it when the process
// ends, however it ends, so a crash leaves nothing stale behind. Two launches at the same
// moment, or with different runtime folders, still agree on one winner.
class InstanceLock {
public:
    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock when no other holder has it; answers whether this object holds it.
    // Throws std::runtime_error when the file cannot be created or opened.
    bool tryLock();
    bool isLocked() const;

    // "ambrel.lock" in the data root (the "Ambrel" folder of `base`), creating the folder.
    static QString pathIn(const QString& base);

private:
    struct Handle;
    QString path_;
    std::unique_ptr<Handle> handle_;
};

namespace InstanceClaim {

enum class Outcome {
    run,         // this process holds the lock
    handedOver,  // the running instance took the link (possibly empty)
    busy,        // another instance holds the lock and did not answer in time
};

// Takes the lock, or hands `link` to the instance that holds it. The holder may still be
// starting and not listening yet, so both are tried again until `wait` has passed.
Outcome claim(InstanceLock& lock, const QString& link, std::chrono::milliseconds wait);

}  // namespace InstanceClaim
