#include "core/networking/raw_printer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostInfo>
#include <QTcpSocket>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace RawPrinter {

namespace {

// A printer that stops taking bytes is noticed within the deadline only when the job cannot
// vanish into the system's buffers first; a printer's own buffer is smaller still.
constexpr int kSendBuffer = 8 * 1024;

int remainingMs(const QDeadlineTimer& timer) {
    return int(std::clamp<qint64>(timer.remainingTime(), 0, std::numeric_limits<int>::max()));
}

Result failed(Failure failure, qint64 written, const QString& detail) { return {failure, written, detail}; }

// The host's addresses, or why there are none. QTcpSocket's own lookup blocks its waiting
// thread for as long as the resolver takes, whatever the deadline; this one runs on a thread
// of its own, which a deadline reached leaves behind to end by itself.
struct Resolved {
    QList<QHostAddress> addresses;
    std::optional<Result> failure;
};

Resolved resolve(const QString& host, const Lookup& lookup, const QDeadlineTimer& timer) {
    if (QHostAddress literal; literal.setAddress(host)) return {{literal}, std::nullopt};
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        QList<QHostAddress> addresses;
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, lookup, host] {
        QList<QHostAddress> addresses;
        try {
            addresses = lookup(host);
        } catch (...) {
            // A lookup that throws found no address: the caller reports hostNotFound below.
        }
        const std::lock_guard lock(shared->mutex);
        shared->addresses = std::move(addresses);
        shared->finished = true;
        shared->done.notify_all();
    }).detach();
    std::unique_lock lock(shared->mutex);
    const bool finished = shared->done.wait_for(lock, std::chrono::milliseconds(remainingMs(timer)),
                                                [&shared] { return shared->finished; });
    if (!finished) return {{}, failed(Failure::noAnswer, 0, QStringLiteral("no answer for %1").arg(host))};
    if (shared->addresses.isEmpty())
        return {{}, failed(Failure::hostNotFound, 0, QStringLiteral("%1 does not resolve").arg(host))};
    return {shared->addresses, std::nullopt};
}

Result sendTcp(const Target& target, const QByteArray& bytes, QDeadlineTimer timer, const Lookup& lookup) {
    const Resolved resolved = resolve(target.host.trimmed(), lookup, timer);
    if (resolved.failure) return *resolved.failure;
    QTcpSocket socket;
    // Each address in turn, as the socket's own lookup would, within what is left.
    for (qsizetype i = 0;; ++i) {
        socket.connectToHost(resolved.addresses[i], quint16(target.port));
        if (socket.waitForConnected(remainingMs(timer))) break;
        if (i + 1 < resolved.addresses.size() && !timer.hasExpired()) {
            socket.abort();
            continue;
        }
        switch (socket.error()) {
        case QAbstractSocket::ConnectionRefusedError: return failed(Failure::refused, 0, socket.errorString());
        case QAbstractSocket::HostNotFoundError: return failed(Failure::hostNotFound, 0, socket.errorString());
        case QAbstractSocket::SocketTimeoutError: return failed(Failure::noAnswer, 0, socket.errorString());
        default: break;
        }
        return failed(timer.hasExpired() ? Failure::noAnswer : Failure::other, 0, socket.errorString());
    }
    socket.setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSendBuffer);
    socket.write(bytes);
    const auto written = [&] { return bytes.size() - socket.bytesToWrite(); };
    while (socket.bytesToWrite() > 0) {
        if (socket.waitForBytesWritten(remainingMs(timer))) continue;
        if (timer.hasExpired() || socket.error() == QAbstractSocket::SocketTimeoutError)
            return failed(Failure::stalled, written(), socket.errorString());
        if (socket.error() == QAbstractSocket::RemoteHostClosedError)
            return failed(Failure::closed, written(), socket.errorString());
        return failed(Failure::other, written(), socket.errorString());
    }
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(remainingMs(timer));
    return {Failure::none, bytes.size(), {}};
}

#ifdef Q_OS_UNIX
Result sendDevice(const Target& target, const QByteArray& bytes, QDeadlineTimer timer) {
    // Non-blocking, so neither opening nor a full printer holds the thread past the deadline.
    const QByteArray path = QFile::encodeName(target.device);
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        const QString detail = QString::fromLocal8Bit(std::strerror(error));
        if (error == EACCES || error == EPERM || error == EROFS) return failed(Failure::deviceDenied, 0, detail);
        if (error == EISDIR) return failed(Failure::notDevice, 0, detail);
        // ENXIO: a pipe without a reader or a device without its printer.
        if (error == ENOENT || error == ENXIO || error == ENODEV || error == ENOTDIR)
            return failed(Failure::deviceMissing, 0, detail);
        return failed(Failure::other, 0, detail);
    }
    // A mistyped path must not overwrite the start of someone's file.
    struct stat kind {};
    if (::fstat(fd, &kind) != 0 || S_ISREG(kind.st_mode) || S_ISDIR(kind.st_mode)) {
        ::close(fd);
        return failed(Failure::notDevice, 0, QStringLiteral("not a device"));
    }
    qint64 written = 0;
    Result result{Failure::none, 0, {}};
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        const int error = n < 0 ? errno : EAGAIN;
        if (error == EINTR) continue;
        if (error != EAGAIN && error != EWOULDBLOCK) {
            const Failure failure = error == ENODEV || error == ENXIO || error == EPIPE || error == EIO
                                        ? Failure::deviceMissing
                                        : Failure::other;
            result = failed(failure, written, QString::fromLocal8Bit(std::strerror(error)));
            break;
        }
        pollfd waiting{fd, POLLOUT, 0};
        const int ready = ::poll(&waiting, 1, remainingMs(timer));
        if (ready == 0 || timer.hasExpired()) {
            result = failed(Failure::stalled, written, QStringLiteral("no room before the deadline"));
            break;
        }
        if (ready > 0 && (waiting.revents & (POLLERR | POLLHUP | POLLNVAL))) {
            result = failed(Failure::deviceMissing, written, QStringLiteral("the device went away"));
            break;
        }
    }
    ::close(fd);
    if (result.ok()) result.written = written;
    return result;
}
#else
Result sendDevice(const Target& target, const QByteArray& bytes, QDeadlineTimer) {
    QFile file(target.device);
    if (!file.exists()) return failed(Failure::deviceMissing, 0, file.errorString());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(Failure::deviceDenied, 0, file.errorString());
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) return failed(Failure::other, std::max<qint64>(0, written), file.errorString());
    return {Failure::none, written, {}};
}
#endif

}  // namespace

QList<QHostAddress> systemLookup(const QString& host) {
    const QHostInfo info = QHostInfo::fromName(host);
    return info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>{};
}

Result send(const Target& target, const QByteArray& bytes, std::chrono::milliseconds deadline, const Lookup& lookup) {
    const QDeadlineTimer timer(deadline.count());
    try {
        if (target.kind == Target::Kind::device) {
            if (target.device.trimmed().isEmpty()) return failed(Failure::badTarget, 0, QStringLiteral("no device"));
            return sendDevice(target, bytes, timer);
        }
        if (target.host.trimmed().isEmpty() || target.port < 1 || target.port > 65535)
            return failed(Failure::badTarget, 0, QStringLiteral("no host or port"));
        return sendTcp(target, bytes, timer, lookup ? lookup : Lookup(systemLookup));
    } catch (const std::exception& e) {
        return failed(Failure::other, 0, QString::fromUtf8(e.what()));
    }
}

QFuture<Result> sendInBackground(Target target, QByteArray bytes, std::chrono::milliseconds deadline) {
    return QtConcurrent::run(
        [target = std::move(target), bytes = std::move(bytes), deadline] { return send(target, bytes, deadline); });
}

QString describe(const Target& target) {
    if (target.kind == Target::Kind::device) return target.device;
    return QStringLiteral("%1:%2").arg(target.host).arg(target.port);
}

}  // namespace RawPrinter
