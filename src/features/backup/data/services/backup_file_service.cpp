#include "features/backup/data/services/backup_file_service.h"

#include "core/database/schema.h"
#include "core/database/schema_check.h"
#include "core/database/tax_journal.h"
#include "core/utils/background.h"
#include "features/backup/data/services/backup_steps.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QThreadPool>

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>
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
    throw FileSystemError(QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(code))),
                          code, code == ENOENT);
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

constexpr qint64 kNearlyFullBytes = qint64(64) << 10;

// Some file systems report a full disk as an input/output error: a failed write on a
// disk without free space is a full disk, whatever the code says.
int writeErrorCode(const QString& path, int code) {
    if (code == ENOSPC || code == EDQUOT) return ENOSPC;
    if (code != EACCES && code != EPERM && code != ENOENT &&
        BackupFileService::isNearlyFull(QFileInfo(path).absolutePath()))
        return ENOSPC;
    return code;
}

[[noreturn]] void failWrite(const QString& path, int code) {
    fail(QStringLiteral("Could not write"), path, writeErrorCode(path, code ? code : EIO));
}

// A file this service writes: created owner-only, whatever mode a file there had.
class OutFile {
public:
    explicit OutFile(const QString& path) : path_(path) {
        errno = 0;
        descriptor_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (descriptor_ < 0) failWrite(path, errno);
        if (::fchmod(descriptor_, 0600) != 0) {
            const int code = errno;
            ::close(descriptor_);
            descriptor_ = -1;
            fail(QStringLiteral("Could not write"), path, code);
        }
    }
    ~OutFile() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    int descriptor() const { return descriptor_; }

    // On the disk, then closed.
    void finish() {
        if (::fsync(descriptor_) != 0) failWrite(path_, errno);
        const int descriptor = descriptor_;
        descriptor_ = -1;
        if (::close(descriptor) != 0) failWrite(path_, errno);
    }

private:
    QString path_;
    int descriptor_ = -1;
};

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

// Whether the member inflates, trailer and all, to exactly the block: the backup is checked
// as it is written instead of being read back and unpacked afterwards.
bool memberHolds(const QByteArray& member, const QByteArray& block) {
    ZStream stream(false);
    std::vector<unsigned char> chunk(kChunk);
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(member.constData()));
    stream->avail_in = static_cast<uInt>(member.size());
    qsizetype compared = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        stream->next_out = chunk.data();
        stream->avail_out = static_cast<uInt>(chunk.size());
        result = inflate(stream.get(), Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) return false;
        const auto produced = static_cast<qsizetype>(chunk.size() - stream->avail_out);
        if (compared + produced > block.size() ||
            std::memcmp(chunk.data(), block.constData() + compared, static_cast<std::size_t>(produced)) != 0)
            return false;
        compared += produced;
    }
    return compared == block.size() && stream->avail_in == 0;
}

}  // namespace

FileSystemError::FileSystemError(const QString& message, int code, bool pathMissing)
    : std::runtime_error(message.toStdString()), code_(code), pathMissing_(pathMissing) {}

long BackupFileService::writeSome(int descriptor, const char* data, std::size_t size) const {
    return static_cast<long>(::write(descriptor, data, size));
}

void BackupFileService::writeAll(int descriptor, const char* data, std::size_t size, const QString& path) const {
    while (size > 0) {
        errno = 0;
        const long written = writeSome(descriptor, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) failWrite(path, errno);
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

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
    File in = openFile(source, "rb", "Could not read");
    OutFile out(target);
    std::vector<char> buffer(kChunk);
    for (;;) {
        const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (std::ferror(in.get())) fail(QStringLiteral("Could not read"), source, errno ? errno : EIO);
        if (read == 0) break;
        writeAll(out.descriptor(), buffer.data(), read, target);
        BackupSteps::reach("write.chunk");
    }
    out.finish();
}

void BackupFileService::writeFile(const QString& path, const QByteArray& bytes) const {
    OutFile out(path);
    writeAll(out.descriptor(), bytes.constData(), static_cast<std::size_t>(bytes.size()), path);
    out.finish();
}

void BackupFileService::replaceFile(const QString& source, const QString& target) const {
    std::error_code error;
    fs::rename(pathOf(source), pathOf(target), error);
    if (error) fail(error, QStringLiteral("Could not replace"), target);
}

void BackupFileService::createPrivateFile(const QString& path) const {
    OutFile out(path);
    out.finish();
}

void BackupFileService::syncFile(const QString& path) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) fail(QStringLiteral("Could not read"), path, errno ? errno : EIO);
    const int result = ::fsync(descriptor);
    const int code = errno;
    ::close(descriptor);
    if (result != 0) failWrite(path, code);
}

void BackupFileService::syncFolder(const QString& folder) {
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) fail(QStringLiteral("Could not read"), folder, errno ? errno : EIO);
    const int result = ::fsync(descriptor);
    const int code = errno;
    ::close(descriptor);
    // Some file systems cannot flush a folder; the rename is then as safe as they make it.
    if (result != 0 && code != EINVAL && code != ENOTSUP) failWrite(folder, code);
}

void BackupFileService::commitFile(const QString& temporary, const QString& target) const {
    syncFile(temporary);
    replaceFile(temporary, target);
    syncFolder(QFileInfo(target).absolutePath());
}

QString BackupFileService::temporaryPathFor(const QString& finalPath, const QString& purpose) {
    const QFileInfo file(finalPath);
    return file.dir().filePath(file.fileName() + QLatin1Char('.') + purpose + QStringLiteral(".ambrel-tmp"));
}

bool BackupFileService::isTemporaryName(const QString& fileName) {
    // Also the names earlier versions of this program gave their temporary files.
    static const QRegularExpression earlier(QStringLiteral(
        "\\A(inventory.*\\.(snapshot_tmp|restore_tmp|export_tmp|validate_tmp_\\d+)(-journal)?|\\.write_check_\\d+)\\z"));
    return fileName.contains(QLatin1String(".ambrel-tmp")) || earlier.match(fileName).hasMatch();
}

bool BackupFileService::isNearlyFull(const QString& folder) {
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0) return false;
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize) < kNearlyFullBytes;
}

void BackupFileService::compressFile(const QString& source, const QString& target) const {
    // Blocks of the file become gzip members of their own, compressed side by side and
    // written in order; gzip readers take the members as one file. At most a few blocks
    // are in memory at a time.
    File in = openFile(source, "rb", "Could not read");
    OutFile out(target);
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    const int inFlight = pool.maxThreadCount() + 1;
    std::deque<QFuture<QByteArray>> pending;
    auto writeOldest = [&] {
        const QByteArray member = pending.front().result();
        pending.pop_front();
        writeAll(out.descriptor(), member.constData(), static_cast<std::size_t>(member.size()), target);
        BackupSteps::reach("write.chunk");
    };
    bool first = true;
    for (;;) {
        QByteArray block(static_cast<qsizetype>(kMemberBytes), Qt::Uninitialized);
        const std::size_t read = std::fread(block.data(), 1, kMemberBytes, in.get());
        if (std::ferror(in.get())) fail(QStringLiteral("Could not read"), source, errno ? errno : EIO);
        if (read == 0 && !first) break;
        first = false;
        block.truncate(static_cast<qsizetype>(read));
        pending.push_back(runOn(&pool, [block = std::move(block)] {
            QByteArray member = deflateMember(block);
            if (!memberHolds(member, block)) throw std::runtime_error("A compressed block does not unpack to its data");
            return member;
        }));
        if (static_cast<int>(pending.size()) >= inFlight) writeOldest();
        if (read < kMemberBytes) break;
    }
    while (!pending.empty()) writeOldest();
    out.finish();
}

void BackupFileService::decompressFile(const QString& source, const QString& target) const {
    File in = openFile(source, "rb", "Could not read");
    OutFile out(target);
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
        writeAll(out.descriptor(), reinterpret_cast<const char*>(output.data()), output.size() - stream->avail_out,
                 target);
    };
    for (;;) {
        const std::size_t read = std::fread(input.data(), 1, input.size(), in.get());
        if (std::ferror(in.get())) fail(QStringLiteral("Could not read"), source, errno ? errno : EIO);
        if (read == 0) break;
        stream->next_in = input.data();
        stream->avail_in = static_cast<uInt>(read);
        while (stream->avail_in > 0) {
            step();
            if (result == Z_BUF_ERROR)
                throw std::runtime_error("Not a gzip file, or a damaged one: " + source.toStdString());
        }
        BackupSteps::reach("write.chunk");
    }
    // What the last input left inside the decoder.
    while (result == Z_OK) step();
    if (result != Z_STREAM_END) throw std::runtime_error("The gzip file ends early: " + source.toStdString());
    out.finish();
}

bool BackupFileService::directoryExists(const QString& path) const { return QFileInfo(path).isDir(); }

void BackupFileService::ensureDirectory(const QString& path) const {
    // The missing folders, outermost first.
    std::vector<fs::path> missing;
    for (fs::path folder = fs::absolute(pathOf(path)).lexically_normal(); !folder.empty();
         folder = folder.parent_path()) {
        std::error_code error;
        const auto status = fs::status(folder, error);
        if (fs::exists(status)) {
            if (!fs::is_directory(status)) fail(QStringLiteral("Could not create"), path, ENOTDIR);
            break;
        }
        missing.push_back(folder);
        if (folder == folder.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) fail(QStringLiteral("Could not create"), path, errno);
    }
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
                                                               const QString& cacheFolder, const QString& unpackedPath,
                                                               const QString& taxNumbersFile) const {
    if (!fileExists(path)) return BackupValidationResult::invalid(QStringLiteral("Backup file does not exist."));
    if (fileSizeBytes(path) == 0) return BackupValidationResult::invalid(QStringLiteral("Backup file is empty."));

    QString temporary;
    auto result = [&]() -> BackupValidationResult {
        try {
            QString tested = path;
            if (isCompressed && !unpackedPath.isEmpty()) {
                temporary = unpackedPath;
                decompressFile(path, temporary);
                tested = temporary;
            } else if (isCompressed) {
                // Never beside the file under test: that folder is the user's.
                const QString folder = cacheFolder.isEmpty() ? QDir::tempPath() : cacheFolder;
                ensureDirectory(folder);
                const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
                temporary = temporaryPathFor(QDir(folder).filePath(QFileInfo(path).fileName()),
                                             QStringLiteral("validate_%1").arg(micros));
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
                SQLite::Statement check(database, "PRAGMA quick_check");
                if (!check.executeStep() || check.getColumn(0).isNull() ||
                    QString::fromStdString(check.getColumn(0).getString()).toLower() != QLatin1String("ok"))
                    return BackupValidationResult::invalid(QStringLiteral("This backup file appears to be corrupted."));
            }
            SQLite::Statement version(database, "PRAGMA user_version");
            const int userVersion =
                version.executeStep() && !version.getColumn(0).isNull() ? version.getColumn(0).getInt() : 0;
            if (userVersion > Schema::kVersion)
                return BackupValidationResult::invalid(QStringLiteral(
                    "This backup was created by a newer version of Ambrel and cannot be restored here. Please update "
                    "the application first."));
            // A file of an older version gets the tables of later versions from the upgrade.
            const bool older = userVersion > 0 && userVersion < Schema::kVersion;
            const std::set<std::string> skipped = older ? SchemaCheck::tablesAddedByUpgrade() : std::set<std::string>{};
            if (!SchemaCheck::missingParts(database, skipped).empty())
                return BackupValidationResult::invalid(
                    QStringLiteral("This file does not match the Ambrel database schema and cannot be used."));
            const BackupValidationResult valid = BackupValidationResult::valid(userVersion);
            if (taxNumbersFile.isEmpty()) return valid;
            return valid.withLostTaxDocuments(TaxJournal::issuedAfter(database, taxNumbersFile));
        } catch (const FileSystemError& error) {
            // The file may be fine: the disk it was unpacked onto is not.
            if (error.code() == ENOSPC)
                return BackupValidationResult::invalid(
                    QStringLiteral("The destination disk is full. Free up space and try again."));
            return BackupValidationResult::invalid(
                QStringLiteral("This backup file appears to be corrupted or unreadable."));
        } catch (const std::exception&) {
            return BackupValidationResult::invalid(
                QStringLiteral("This backup file appears to be corrupted or unreadable."));
        }
    }();
    if (!temporary.isEmpty() && !(result.isValid() && temporary == unpackedPath)) {
        std::error_code ignored;
        fs::remove(pathOf(temporary), ignored);
    }
    return result;
}
