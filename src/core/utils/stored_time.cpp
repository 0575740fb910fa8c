#include "core/utils/stored_time.h"

#include <QFileInfo>

#include <chrono>

// The ISO text cut at the first "." with a blank for the "T".
QString storedLocalTime(const QDateTime& time) {
    QString text = time.toString(Qt::ISODateWithMs);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) text.truncate(dot);
    return text.replace(QLatin1Char('T'), QLatin1Char(' '));
}

QString localTimeNow(QChar separator) {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    QString text = QDateTime::fromMSecsSinceEpoch(micros / 1000)
                       .toString(QStringLiteral("yyyy-MM-dd") + separator + QStringLiteral("HH:mm:ss.zzz"));
    const int microPart = static_cast<int>(micros % 1000);
    if (microPart != 0) text += QStringLiteral("%1").arg(microPart, 3, 10, QLatin1Char('0'));
    return text;
}

void takeSystemTimeZoneOnce() {
    // The zone the C library and Qt read when TZ is unset, named so that it is read once.
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime"))) return;
    qputenv("TZ", ":/etc/localtime");
}
