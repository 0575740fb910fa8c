#pragma once

#include <QDateTime>
#include <QString>

// The local time text the database stores: "YYYY-MM-DD HH:MM:SS", no fractions.
QString storedLocalTime(const QDateTime& time);

// The local time now to the microsecond: "yyyy-MM-dd HH:mm:ss.zzz" followed by the
// microseconds' three digits unless they are 000; `separator` stands between the date
// and the time.
QString localTimeNow(QChar separator = QLatin1Char(' '));

// Takes the system's time zone once for the rest of the process. Unless TZ names a zone,
// the C library looks at /etc/localtime again at every conversion of a local time, one
// file system call each, and a page of stored rows converts one per row. A zone changed
// while the program runs then shows after a restart. Call before any thread starts.
void takeSystemTimeZoneOnce();
