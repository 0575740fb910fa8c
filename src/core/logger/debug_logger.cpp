#include "core/logger/debug_logger.h"

#include <QCoro/QCoroFuture>

#include "core/utils/background.h"
#include "core/utils/stored_time.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <chrono>
#include <stdexcept>

namespace {

QThreadPool& writer() {
    // One thread, FIFO: the queue is the ordering device.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

QMutex& enqueueLock() {
    static QMutex mutex;
    return mutex;
}

void makePrivate(const QString& filePath) {
    QFile::setPermissions(filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void ensureParent(const QString& filePath) {
    const QString dir = QFileInfo(filePath).absolutePath();
    // Only the folders made here are ours to restrict: the log may sit in a folder the
    // user shares or set up on purpose.
    QStringList missing;
    for (QString folder = dir; !QFileInfo::exists(folder);) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder) break;
        folder = parent;
    }
    if (!QDir().mkpath(dir)) throw std::runtime_error("Cannot create folder " + dir.toStdString());
    for (const QString& created : missing)
        QFile::setPermissions(created, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace

QString DebugLogger::path() {
    const QString overridden = qEnvironmentVariable("AMBREL_DEBUG_LOG");
    if (!overridden.isEmpty()) return overridden;
#ifdef Q_OS_WIN
    return QDir(QDir::tempPath()).filePath(QStringLiteral("deep_link_debug.txt"));
#else
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty()) state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/Ambrel/deep_link_debug.txt");
#endif
}

QString DebugLogger::formatLine(const QString& message) {
    return QLatin1Char('[') + localTimeNow() + QStringLiteral("] ") + message + QLatin1Char('\n');
}

void DebugLogger::init() {
    const QString file = path();
    ensureParent(file);
    flush();
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("Cannot create debug log " + file.toStdString() + ": " +
                                 f.errorString().toStdString());
    f.close();
    makePrivate(file);
}

void DebugLogger::logAndWait(const QString& message) {
    try {
        log(message).waitForFinished();
    } catch (const std::exception&) {
        // The log is where failures are told: a line it cannot write has nowhere else to go,
        // and the step it traces goes on.
    }
}

QCoro::Task<> DebugLogger::logAwaited(QString message) {
    try {
        auto written = log(message);
        co_await written;
    } catch (const std::exception&) {
        // Likewise: a lost line never stops the step.
    }
}

QFuture<void> DebugLogger::log(const QString& message) {
    QMutexLocker lock(&enqueueLock());
    const QString line = formatLine(message);
    return runOn(&writer(), [line] {
        const QString file = path();
        QFile f(file);
        const bool existed = f.exists();
        if (!existed) ensureParent(file);
        if (!f.open(QIODevice::Append | QIODevice::WriteOnly))
            throw std::runtime_error("Cannot append to debug log: " + f.errorString().toStdString());
        const QByteArray bytes = line.toUtf8();
        if (f.write(bytes) != bytes.size())
            throw std::runtime_error("Cannot append to debug log: " + f.errorString().toStdString());
        f.close();
        if (!existed) makePrivate(file);
    });
}

void DebugLogger::flush() { writer().waitForDone(); }
