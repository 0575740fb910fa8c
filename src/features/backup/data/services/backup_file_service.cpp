#include "features/backup/data/services/backup_file_service.h"

#include "core/utils/background.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>

#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunk = 1 << 18;

const QByteArray& sqliteHeader() {
    static const QByteArray header("SQLite format 3\0", 16);
    return header;
}

fs::path pathOf(const QString& path) { return fs::path(path.toStdU16String()); }

[[noreturn]] void fail(const QString& what, const QString& path, int code) {
    throw FileSystemError(QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(code))), code,
                          code == ENOENT);
}

[[noreturn]] void fail(const std::error_code& error, const QString& what, const QString& path) {
    fail(what, path, error.value());
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openFile(const QString& path, const char* mode, const char* what) {
    errno = 0;
    File file(std::fopen(QFile::encodeName(path).constData(), mode));
    if (!file) fail(QString::fromLatin1(what), path, errno ? errno : EIO);
    return file;
}

// The z_stream of one direction; inflate or deflate by construction.
class ZStream {
public:
    explicit ZStream(bool compress) : compress_(compress) {
        const int result = compress ? deflateInit2(&stream_, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY)
                                    : inflateInit2(&stream_, 15 + 16);
        if (result != Z_OK) throw std::runtime_error("Could not start the gzip stream");
    }
    ~ZStream() { compress_ ? deflateEnd(&stream_) : inflateEnd(&stream_); }
    ZStream(const ZStream&) = delete;
    ZStream& operator=(const ZStream&) = delete;
    z_stream* operator->() { return &stream_; }
    z_stream* get() { return &stream_; }

private:
    z_stream stream_{};
    bool compress_;
};

void writeAll(std::FILE* out, const unsigned char* data, std::size_t size, const QString& path) {
    errno = 0;
    if (size > 0 && std::fwrite(data, 1, size, out) != size) fail(QStringLiteral("Could not write"), path, errno ? errno : EIO);
}

void finish(File& out, const QString& path) {
    errno = 0;
    if (std::fflush(out.get()) != 0) fail(QStringLiteral("Could not write"), path, errno ? errno : EIO);
    std::FILE* raw = out.release();
    if (std::fclose(raw) != 0) fail(QStringLiteral("Could not write"), path, errno ? errno : EIO);
}

constexpr std::size_t kMemberBytes = std::size_t(8) << 20;

// One whole gzip member (level 6, window 15, memory level 8) of a block.
QByteArray deflateMember(const QByteArray& block) {
    ZStream stream(true);
    QByteArray output(static_cast<qsizetype>(deflateBound(stream.get(), static_cast<uLong>(block.size())) + 64),
                      Qt::Uninitialized);
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.constData()));
    stream->avail_in = static_cast<uInt>(block.size());
    stream->next_out = reinterpret_cast<Bytef*>(output.data());
    stream->avail_out = static_cast<uInt>(output.size());
    if (deflate(stream.get(), Z_FINISH) != Z_STREAM_END) throw std::runtime_error("Could not compress a block");
    output.truncate(static_cast<qsizetype>(output.size() - stream->avail_out));
    return output;
}

}  // namespace

FileSystemError::FileSystemError(const QString& message, int code, bool pathMissing)
    : std::runtime_error(message.toStdString()), code_(code), pathMissing_(pathMissing) {}

bool BackupFileService::fileExists(const QString& path) const { return QFileInfo(path).isFile(); }

qint64 BackupFileService::fileSizeBytes(const QString& path) const {
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

void BackupFileService::deleteFile(const QString& path) const {
    std::error_code error;
    fs::remove(pathOf(path), error);
    if (error && error != std::errc::no_such_file_or_directory) fail(error, QStringLiteral("Could not delete"), path);
}

void BackupFileService::copyFile(const QString& source, const QString& target) const {
    std::error_code error;
    fs::copy_file(pathOf(source), pathOf(target), fs::copy_options::overwrite_existing, error);
    if (error) fail(error, QStringLiteral("Could not copy"), error.value() == ENOENT ? source : target);
}

void BackupFileService::replaceFile(const QString& source, const QString& target) const {
    std::error_code error;
    fs::rename(pathOf(source), pathOf(target), error);
    if (error) fail(error, QStringLiteral("Could not replace"), target);
}

void BackupFileService::compressFile(const QString& source, const QString& target) const {
    // Blocks of the file become gzip members of their own, compressed side by side and
    // written in order; gzip readers take the members as one file. At most a few blocks
    // are in memory at a time.
    File in = openFile(source, "rb", "Could not read");
    File out = openFile(target, "wb", "Could not write");
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    const int inFlight = pool.maxThreadCount() + 1;
    std::deque<QFuture<QByteArray>> pending;
    auto writeOldest = [&] {
        const QByteArray member = pending.front().result();
        pending.pop_front();
        writeAll(out.get(), reinterpret_cast<const unsigned char*>(member.constData()),
                 static_cast<std::size_t>(member.size()), target);
    };
    bool first = true;
    for (;;) {
        QByteArray block(static_cast<qsizetype>(kMemberBytes), Qt::Uninitialized);
        const std::size_t read = std::fread(block.data(), 1, kMemberBytes, in.get());
        if (std::ferror(in.get())) fail(QStringLiteral("Could not read"), source, errno ? errno : EIO);
        if (read == 0 && !first) break;
        first = false;
        block.truncate(static_cast<qsizetype>(read));
        pending.push_back(runOn(&pool, [block = std::move(block)] { return deflateMember(block); }));
        if (static_cast<int>(pending.size()) >= inFlight) writeOldest();
        if (read < kMemberBytes) break;
    }
    while (!pending.empty()) writeOldest();
    finish(out, target);
}

void BackupFileService::decompressFile(const QString& source, const QString& target) const {
    File in = openFile(source, "rb", "Could not read");
    File out = openFile(target, "wb", "Could not write");
    ZStream stream(false);
    std::vector<unsigned char> input(kChunk), output(kChunk);
    int result = Z_OK;
    auto step = [&] {
        // Members written one after another read as one file, as gzip reads them.
        if (result == Z_STREAM_END) inflateReset(stream.get());
        stream->next_out = output.data();
        stream->avail_out = static_cast<uInt>(output.size());
        result = inflate(stream.get(), Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            throw std::runtime_error("Not a gzip file, or a damaged one: " + source.toStdString());
        writeAll(out.get(), output.data(), output.size() - stream->avail_out, target);
    };
    for (;;) {
        const std::size_t read = std::fread(input.data(), 1, input.size(), in.get());
        if (std::ferror(in.get())) fail(QStringLiteral("Could not read"), source, errno ? errno : EIO);
        if (read == 0) break;
        stream->next_in = input.data();
        stream->avail_in = static_cast<uInt>(read);
        while (stream->avail_in > 0) {
            step();
            if (result == Z_BUF_ERROR) throw std::runtime_error("Not a gzip file, or a damaged one: " + source.toStdString());
        }
    }
    // What the last input left inside the decoder.
    while (result == Z_OK) step();
    if (result != Z_STREAM_END) throw std::runtime_error("The gzip file ends early: " + source.toStdString());
    finish(out, target);
}

bool BackupFileService::directoryExists(const QString& path) const { return QFileInfo(path).isDir(); }

void BackupFileService::ensureDirectory(const QString& path) const {
    std::error_code error;
    fs::create_directories(pathOf(path), error);
    if (error) fail(error, QStringLiteral("Could not create"), path);
}

QString BackupFileService::timestampStamp(const QDateTime& time) {
    const QDate date = time.date();
    const QTime clock = time.time();
    return QStringLiteral("%1%2%3_%4%5%6")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(clock.hour(), 2, 10, QLatin1Char('0'))
        .arg(clock.minute(), 2, 10, QLatin1Char('0'))
        .arg(clock.second(), 2, 10, QLatin1Char('0'));
}

QString BackupFileService::buildTimestampedBaseName(const QDateTime& time) {
    return QStringLiteral("inventory_backup_") + timestampStamp(time);
}

bool BackupFileService::matchesHeader(const QByteArray& bytes) {
    return bytes.size() >= 16 && bytes.left(16) == sqliteHeader();
}

BackupValidationResult BackupFileService::validateDatabaseFile(const QString& path, bool isCompressed,
                                                               const QString& cacheFolder) const {
    if (!fileExists(path)) return BackupValidationResult::invalid(QStringLiteral("Backup file does not exist."));
    if (fileSizeBytes(path) == 0) return BackupValidationResult::invalid(QStringLiteral("Backup file is empty."));

    QString temporary;
    auto result = [&]() -> BackupValidationResult {
        try {
            QString tested = path;
            if (isCompressed) {
                const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
                const QString suffix = QStringLiteral(".validate_tmp_%1").arg(micros);
                temporary = path + suffix;
                const QFileInfo folder(QFileInfo(path).absolutePath());
                if (!folder.isWritable() && !cacheFolder.isEmpty())
                    temporary = QDir(cacheFolder).filePath(QFileInfo(path).fileName() + suffix);
                decompressFile(path, temporary);
                tested = temporary;
            }
            QFile file(tested);
            if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("unreadable");
            const QByteArray header = file.read(16);
            file.close();
            if (!matchesHeader(header))
                return BackupValidationResult::invalid(QStringLiteral("This file is not a valid SQLite database."));

            // Its own read-only connection, closed when this scope ends, on every path.
            SQLite::Database database(QFile::encodeName(tested).toStdString(), SQLite::OPEN_READONLY);
            {
                SQLite::Statement check(database, "PRAGMA integrity_check");
                if (!check.executeStep() || check.getColumn(0).isNull() ||
                    QString::fromStdString(check.getColumn(0).getString()).toLower() != QLatin1String("ok"))
                    return BackupValidationResult::invalid(QStringLiteral("This backup file appears to be corrupted."));
            }
            for (const char* table : {"settings", "backup_history"}) {
                SQLite::Statement query(database, "SELECT name FROM sqlite_master WHERE type='table' AND name=?");
                query.bind(1, table);
                if (!query.executeStep())
                    return BackupValidationResult::invalid(
                        QStringLiteral("This file does not match the Corvane database schema and cannot be used."));
            }
            SQLite::Statement version(database, "PRAGMA user_version");
            const int userVersion = version.executeStep() && !version.getColumn(0).isNull() ? version.getColumn(0).getInt() : 0;
            if (userVersion > 6)
                return BackupValidationResult::invalid(QStringLiteral(
                    "This backup was created by a newer version of Corvane and cannot be restored here. Please update "
                    "the application first."));
            return BackupValidationResult::valid(userVersion);
        } catch (const std::exception&) {
            return BackupValidationResult::invalid(
                QStringLiteral("This backup file appears to be corrupted or unreadable."));
        }
    }();
    if (!temporary.isEmpty()) {
        std::error_code ignored;
        fs::remove(pathOf(temporary), ignored);
    }
    return result;
}
