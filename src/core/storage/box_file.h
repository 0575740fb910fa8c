#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QLockFile;

// The disk side of one open box, used on the box store's worker thread only: the data
// file "<name>.hive", the lock file "<name>.lock" held while the box is open, and the
// bytes of the intact frames that are on disk.
class BoxFile {
public:
    ~BoxFile();

    // Takes the lock and reads the file (a missing file is an empty box). Throws when
    // another process holds the lock or the file cannot be read.
    static std::shared_ptr<BoxFile> open(const QString& folder, const QString& name);

    const QByteArray& bytes() const { return bytes_; }
    // Keeps only the intact frames; the next write leaves the rest out of the file, after
    // keeping a copy of the damaged original beside it.
    void keepIntact(QByteArray intact, bool damaged);
    // The file on disk holds bytes that belong to no intact frame.
    bool isDamaged() const { return damaged_; }

    // Writes the current frames plus the new ones to a temporary file, flushes it to disk
    // and renames it over the data file, so a crash leaves either the old or the new
    // content. A damaged file is first copied to "<file>.damaged-<time>". Throws on
    // failure; the file and bytes() are then unchanged.
    void append(const QByteArray& frames);

    QString path() const { return path_; }

private:
    BoxFile() = default;

    QString path_;
    QByteArray bytes_;
    bool damaged_ = false;
    bool damagedCopyKept_ = false;
    std::unique_ptr<QLockFile> lock_;
};
