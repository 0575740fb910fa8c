#include "features/settings/presentation/widgets/last_backup_label.h"

#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"

namespace settings {

QString lastBackupLabel(const QDateTime& lastBackup, const QDateTime& now) {
    const qint64 seconds = lastBackup.secsTo(now);
    const qint64 minutes = seconds / 60;
    if (minutes < 60) return trPlural("settings.overview.minutesAgo", minutes);
    const qint64 hours = seconds / 3600;
    if (hours > 23) return trPlural("settings.overview.daysAgo", seconds / 86400);
    return trPlural("settings.overview.hoursAgo", hours);
}

QString lastBackupLabel(const QDateTime& lastBackup, int backupCount, const QDateTime& now) {
    if (backupCount <= 0) return trKey("settings.overview.noBackupYet");
    return lastBackupLabel(lastBackup, now);
}

}  // namespace settings
