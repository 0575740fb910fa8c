#pragma once

#include <QDateTime>
#include <QString>

namespace settings {

// How long ago the last backup ran, in whole units cut toward zero: minutes below an
// hour, days above 23 hours, else hours.
QString lastBackupLabel(const QDateTime& lastBackup, const QDateTime& now = QDateTime::currentDateTime());
// "No backup yet" while no backup is counted, else the age of the last one.
QString lastBackupLabel(const QDateTime& lastBackup, int backupCount,
                        const QDateTime& now = QDateTime::currentDateTime());

}  // namespace settings
