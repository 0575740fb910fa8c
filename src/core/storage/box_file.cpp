#include "core/storage/box_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>

#include <stdexcept>

namespace {

std::string describe(const QString& text) { return text.toStdString(); }

void lockOrThrow(QLockFile& lock, const QString& name) {
    if (lock.tryLock(0)) return;
    if (lock.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host, app;
        // A lock file that is not ours (left by an older installation, copied with the
        // profiles) names no owner and would otherwise block every start for a while.
        if (!lock.getLockInfo(&pid, &host, &app) && lock.removeStaleLockFile() && lock.tryLock(0)) return;
        throw std::runtime_error("The box \"" + describe(name) + "\" is in use by another process.");
    }
    throw std::runtime_error("Cannot lock the box \"" + describe(name) + "\".");
}

// The damaged original, kept under a name no other copy has, before the file is rewritten
// without the frames that could not be read.
void keepDamagedCopy(const QString& path) {
    const QString stem =
        path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString copy = stem;
    for (int n = 2; QFile::exists(copy); ++n) copy = stem + QStringLiteral("-%1").arg(n);
    if (!QFile::copy(path, copy))
        throw std::runtime_error("Cannot keep a copy of the damaged box file " + describe(path) + ".");
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

BoxFile::~BoxFile() = default;

void BoxFile::keepIntact(QByteArray intact, bool damaged) {
    bytes_ = std::move(intact);
    damaged_ = damaged;
}

std::shared_ptr<BoxFile> BoxFile::open(const QString& folder, const QString& name) {
    std::shared_ptr<BoxFile> file(new BoxFile);
    const QDir dir(folder);
    file->path_ = dir.filePath(name + QStringLiteral(".hive"));
    file->lock_ = std::make_unique<QLockFile>(dir.filePath(name + QStringLiteral(".lock")));
    lockOrThrow(*file->lock_, name);

    QFile data(file->path_);
    if (data.exists()) {
        if (!data.open(QIODevice::ReadOnly))
            throw std::runtime_error("Cannot read box file " + describe(file->path_) + ": " +
                                     describe(data.errorString()));
        file->bytes_ = data.readAll();
        if (data.error() != QFileDevice::NoError)
            throw std::runtime_error("Cannot read box file " + describe(file->path_) + ": " +
                                     describe(data.errorString()));
    }
    return file;
}

void BoxFile::append(const QByteArray& frames) {
    if (damaged_ && !damagedCopyKept_ && QFile::exists(path_)) {
        keepDamagedCopy(path_);
        damagedCopyKept_ = true;
    }
    const QByteArray next = bytes_ + frames;
    QSaveFile out(path_);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot write box file " + describe(path_) + ": " + describe(out.errorString()));
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(next) != next.size())
        throw std::runtime_error("Cannot write box file " + describe(path_) + ": " + describe(out.errorString()));
    if (!out.commit())
        throw std::runtime_error("Cannot write box file " + describe(path_) + ": " + describe(out.errorString()));
    bytes_ = next;
    damaged_ = false;
}
