#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

// The outcome of checking one file as a backup of this system's database.
class BackupValidationResult {
public:
    static BackupValidationResult valid(int userVersion) { return BackupValidationResult(true, std::nullopt, userVersion); }
    static BackupValidationResult invalid(QString message) {
        return BackupValidationResult(false, std::move(message), std::nullopt);
    }

    bool isValid() const { return isValid_; }
    const std::optional<QString>& message() const { return message_; }
    const std::optional<int>& userVersion() const { return userVersion_; }

private:
    BackupValidationResult(bool isValid, std::optional<QString> message, std::optional<int> userVersion)
        : isValid_(isValid), message_(std::move(message)), userVersion_(userVersion) {}

    bool isValid_;
    std::optional<QString> message_;
    std::optional<int> userVersion_;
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
// validateDatabaseFile throw FileSystemError.
class BackupFileService {
public:
    bool fileExists(const QString& path) const;
    qint64 fileSizeBytes(const QString& path) const;  // 0 when there is no file
    void deleteFile(const QString& path) const;       // quiet when there is no file
    void copyFile(const QString& source, const QString& target) const;  // replaces the target
    // Streams through a gzip encoder (level 6, window 15, memory level 8) or decoder.
    void compressFile(const QString& source, const QString& target) const;
    void decompressFile(const QString& source, const QString& target) const;
    bool directoryExists(const QString& path) const;
    void ensureDirectory(const QString& path) const;
    // Moves a file over another in one step (same folder).
    void replaceFile(const QString& source, const QString& target) const;

    static QString buildTimestampedBaseName(const QDateTime& time);  // "inventory_backup_20250307_090503"
    static QString timestampStamp(const QDateTime& time);            // "20250307_090503"

    // Never throws. A compressed file is first decompressed beside itself (or into
    // cacheFolder when its own folder is not writable); that file is always deleted.
    BackupValidationResult validateDatabaseFile(const QString& path, bool isCompressed,
                                                const QString& cacheFolder = {}) const;

    static bool matchesHeader(const QByteArray& bytes);
};
