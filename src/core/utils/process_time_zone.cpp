#include "core/utils/process_time_zone.h"

#include <QTimeZone>

#include <ctime>

void applyProcessTimeZone(const QString& zone) {
#ifndef Q_OS_WIN
    // The zone the process started in, to go back to.
    static const bool hadZone = qEnvironmentVariableIsSet("TZ");
    static const QByteArray startZone = qgetenv("TZ");
    if (zone.isEmpty()) {
        if (hadZone)
            qputenv("TZ", startZone);
        else
            qunsetenv("TZ");
    } else {
        if (!QTimeZone(zone.toUtf8()).isValid()) return;
        qputenv("TZ", zone.toUtf8());
    }
    tzset();
#else
    Q_UNUSED(zone);  // the C library there reads no zone names
#endif
}
