#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

// Where a backup came from; stored by value name.
enum class BackupType { manual, automatic };

namespace BackupTypes {
QString name(BackupType type);
// The value whose name equals the text exactly; manual for anything else.
BackupType fromName(const QVariant& text);
}  // namespace BackupTypes

// One row of backup_history.
struct BackupHistoryEntry {
    QString id;
    QString fileName;
    QString filePath;
    qint64 sizeBytes = 0;
    BackupType type = BackupType::manual;
    bool compressionEnabled = false;
    QString appVersion;
    int dbUserVersion = 0;
    QDateTime createdAt;  // local time

    // created_at as "YYYY-MM-DDTHH:MM:SS.mmm", three more digits only for microseconds.
    QVariantMap toMap() const;
    // Throws std::runtime_error for a missing or mistyped required value.
    static BackupHistoryEntry fromMap(const QVariantMap& row);

    // A restore's copy of the data it replaced (named so by the restore), listed with the
    // backups but no backup the schedule made.
    bool isSafetyCopy() const { return fileName.endsWith(QLatin1String("_pre_restore.db")); }

    bool operator==(const BackupHistoryEntry&) const = default;
};
