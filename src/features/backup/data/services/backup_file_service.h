#pragma once

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <optional>
#include <stdexcept>

// The outcome of checking one file as a backup of this system's database.
class BackupValidationResult {
public:
    static BackupValidationResult valid(int userVersion) {
        return BackupValidationResult(true, std::nullopt, userVersion);
    }
    static BackupValidationResult invalid(QString message) {
        return BackupValidationResult(false, std::move(message), std::nullopt);
    }

    bool isValid() const { return isValid_; }
    const std::optional<QString>& message() const { return message_; }
    const std::optional<int>& userVersion() const { return userVersion_; }
    // Tax invoices and credit notes issued after the backup was made, which restoring it loses.
    int lostTaxDocuments() const { return lostTaxDocuments_; }
    BackupValidationResult withLostTaxDocuments(int count) const {
        BackupValidationResult copy = *this;
        copy.lostTaxDocuments_ = count;
        return copy;
    }

private:
    BackupValidationResult(bool isValid, std::optional<QString> message, std::optional<int> userVersion)
        : isValid_(isValid), message_(std::move(message)), userVersion_(userVersion) {}

    bool isValid_;
    std::optional<QString> message_;
    std::optional<int> userVersion_;
    int lostTaxDocuments_ = 0;
};

// A failed file operation with the operating system's error code (errno), so that callers
// can tell a missing path, a refused access and a full disk apart.
class FileSystemError : public std::runtime_error {
public:
    FileSystemError(const QString& message, int code, bool pathMissing);
    int code() const { return code_; }
    bool pathMissing() const { return pathMissing_; }

private:
    int code_;
    bool pathMissing_;
};

// File work under the backup feature. Every operation is synchronous and may take as long
// as the file is big: callers run it off the user-interface thread. Operations other than
// validateDatabaseFile throw FileSystemError (or what zlib and SQLite report).
//
// Every file written here is owner-only (0600) whatever the source's mode, and is flushed
// to the disk before it is closed. A file that must never be seen half-written is written
// under temporaryPathFor and then moved into place with commitFile.
class BackupFileService {
public:
    virtual ~BackupFileService() = default;

    bool fileExists(const QString& path) const;
    qint64 fileSizeBytes(const QString& path) const;                    // 0 when there is no file
    void deleteFile(const QString& path) const;                         // quiet when there is no file
    void copyFile(const QString& source, const QString& target) const;  // replaces the target
    // Streams through a gzip encoder (level 6, window 15, memory level 8) or decoder.
    void compressFile(const QString& source, const QString& target) const;
    void decompressFile(const QString& source, const QString& target) const;
    // Writes bytes as the whole content of the file.
    void writeFile(const QString& path, const QByteArray& bytes) const;
    bool directoryExists(const QString& path) const;
    // Folders it creates are owner-only (0700); existing ones keep their mode.
    void ensureDirectory(const QString& path) const;
    // Moves a file over another in one step (same folder).
    void replaceFile(const QString& source, const QString& target) const;

    // Creates an empty owner-only file, or empties one and makes it owner-only.
    void createPrivateFile(const QString& path) const;
    // Flushes the file to the disk, then moves it over target and flushes the folder, so
    // that after a crash target holds either its old or its new content, whole.
    void commitFile(const QString& temporary, const QString& target) const;
    static void syncFile(const QString& path);
    static void syncFolder(const QString& folder);

    // "<folder>/<name>.<purpose>.ambrel-tmp": beside the final file, so that commitFile is one
    // rename, and under a name that start-up recognises as a leftover.
    static QString temporaryPathFor(const QString& finalPath, const QString& purpose);
    static bool isTemporaryName(const QString& fileName);
    // True when the folder's file system has (almost) no space left for this user.
    static bool isNearlyFull(const QString& folder);

    static QString buildTimestampedBaseName(const QDateTime& time);  // "inventory_backup_20250307_090503"
    static QString timestampStamp(const QDateTime& time);            // "20250307_090503"

    // Never throws. A compressed file is decompressed into a temporary file in
    // cacheFolder (the system's temporary folder when empty), never beside the file under
    // test; that file is always deleted. The user version may not be above this build's,
    // and every table and column the application needs must be there (for a file of an
    // older version: those the upgrade does not add).
    // unpackedPath, for a compressed file: where it is unpacked instead, and left when the
    // file is valid (the caller's from then on), so that a restore unpacks it only once.
    // taxNumbersFile: the live database's kept tax numbers; given, the result counts the tax
    // documents the file lacks.
    BackupValidationResult validateDatabaseFile(const QString& path, bool isCompressed, const QString& cacheFolder = {},
                                                const QString& unpackedPath = {},
                                                const QString& taxNumbersFile = {}) const;

    static bool matchesHeader(const QByteArray& bytes);

protected:
    // The one place bytes reach a file; answers what ::write answers.
    virtual long writeSome(int descriptor, const char* data, std::size_t size) const;

private:
    void writeAll(int descriptor, const char* data, std::size_t size, const QString& path) const;
};
