#include "features/backup/data/models/backup_history_entry.h"

#include "core/utils/strict_row.h"

#include <stdexcept>

namespace BackupTypes {

QString name(BackupType type) {
    return type == BackupType::automatic ? QStringLiteral("automatic") : QStringLiteral("manual");
}

BackupType fromName(const QVariant& text) {
    if (!StrictRow::isAbsent(text) && text.typeId() == QMetaType::QString &&
        text.toString() == QLatin1String("automatic"))
        return BackupType::automatic;
    return BackupType::manual;
}

}  // namespace BackupTypes

QVariantMap BackupHistoryEntry::toMap() const {
    return QVariantMap{{QStringLiteral("id"), id},
                       {QStringLiteral("file_name"), fileName},
                       {QStringLiteral("file_path"), filePath},
                       {QStringLiteral("size_bytes"), sizeBytes},
                       {QStringLiteral("type"), BackupTypes::name(type)},
                       {QStringLiteral("compressed"), compressionEnabled},
                       {QStringLiteral("app_version"), appVersion},
                       {QStringLiteral("db_user_version"), dbUserVersion},
                       {QStringLiteral("created_at"), createdAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))}};
}

BackupHistoryEntry BackupHistoryEntry::fromMap(const QVariantMap& row) {
    using namespace StrictRow;
    BackupHistoryEntry entry;
    entry.id = requiredText(row, QStringLiteral("id"));
    entry.fileName = requiredText(row, QStringLiteral("file_name"));
    entry.filePath = requiredText(row, QStringLiteral("file_path"));
    entry.sizeBytes = static_cast<qint64>(requiredNumber(row, QStringLiteral("size_bytes")));
    entry.type = BackupTypes::fromName(row.value(QStringLiteral("type")));
    entry.compressionEnabled = static_cast<qint64>(requiredNumber(row, QStringLiteral("compressed"))) == 1;
    entry.appVersion = optionalText(row, QStringLiteral("app_version")).value_or(QString());
    entry.dbUserVersion = static_cast<int>(optionalNumber(row, QStringLiteral("db_user_version")).value_or(0));
    entry.createdAt = requiredTime(row, QStringLiteral("created_at"));
    return entry;
}
