#pragma once

#include <QDateTime>
#include <QString>

// The local time text the database stores: "YYYY-MM-DD HH:MM:SS", no fractions.
QString storedLocalTime(const QDateTime& time);

// The local time now to the microsecond: "yyyy-MM-dd HH:mm:ss.zzz" followed by the
// microseconds' three digits unless they are 000; `separator` stands between the date
// and the time.
QString localTimeNow(QChar separator = QLatin1Char(' '));
