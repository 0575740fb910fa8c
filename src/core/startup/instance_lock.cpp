/*
 * Decides whether this launch runs or leaves the work to an instance already running. tryLock()
 * keeps the open lock file in a handle for as long as the object holds the lock, and claim()
 * alternates between trying the lock and handing the link over.
 */
#include "core/startup/instance_lock.h"

#include "core/services/deep_link/deep_link_service.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <stdexcept>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#else
#include <QLockFile>
#endif

#ifdef Q_OS_UNIX
struct InstanceLock::Handle {
    int fd = -1;
    ~Handle() {
        if (fd >= 0) ::close(fd);  // releases the lock
    }
};
#else
struct InstanceLock::Handle {
    // Zero turns off expiry by age, so an instance that runs for days keeps its lock.
    explicit Handle(const QString& path) : file(path) { file.setStaleLockTime(0); }
    QLockFile file;
};
#endif

InstanceLock::InstanceLock(QString path) : path_(std::move(path)) {}

InstanceLock::~InstanceLock() = default;

bool InstanceLock::isLocked() const { return handle_ != nullptr; }

bool InstanceLock::tryLock() {
    // Opening the file again would give a second descriptor, and flock would refuse it because of
    // the first.
    if (handle_) return true;
#ifdef Q_OS_UNIX
    auto handle = std::make_unique<Handle>();
    // Close-on-exec: a program this one starts must not keep the lock after it ends.
    handle->fd = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (handle->fd < 0) throw std::runtime_error("Cannot open " + path_.toStdString() + ": " + std::strerror(errno));
    if (::flock(handle->fd, LOCK_EX | LOCK_NB) != 0) {
        // Another holder is an ordinary answer, other errors throw; either way the local handle
        // closes its descriptor.
        if (errno == EWOULDBLOCK) return false;
        throw std::runtime_error("Cannot lock " + path_.toStdString() + ": " + std::strerror(errno));
    }
#else
    auto handle = std::make_unique<Handle>(path_);
    if (!handle->file.tryLock(0)) {
        if (handle->file.error() == QLockFile::LockFailedError) return false;
        throw std::runtime_error("Cannot lock " + path_.toStdString());
    }
#endif
    // Stored only once locked, which is why isLocked() need only test the pointer.
    handle_ = std::move(handle);
    return true;
}

QString InstanceLock::pathIn(const QString& base) {
    const QString root = QDir::cleanPath(QDir(base).filePath(QStringLiteral("Ambrel")));
    QDir().mkpath(root);
    return QDir(root).filePath(QStringLiteral("ambrel.lock"));
}

namespace InstanceClaim {

Outcome claim(InstanceLock& lock, const QString& link, std::chrono::milliseconds wait) {
    const QDeadlineTimer deadline(wait);
    while (true) {
        // Tried first in each round, so this launch takes over if the holder ends meanwhile.
        if (lock.tryLock()) return Outcome::run;
        if (DeepLinkService::handOverToRunningInstance(link, 1000)) return Outcome::handedOver;
        // Checked after both attempts, so even a wait of 0 tries each once; the last round may run
        // past the deadline.
        if (deadline.hasExpired()) return Outcome::busy;
        // The holder is starting up (or closing); it listens once its database is open.
        QThread::msleep(100);
    }
}

}  // namespace InstanceClaim
