#include "core/utils/stored_time.h"

// The ISO text cut at the first "." with a blank for the "T".
QString storedLocalTime(const QDateTime& time) {
    QString text = time.toString(Qt::ISODateWithMs);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) text.truncate(dot);
    return text.replace(QLatin1Char('T'), QLatin1Char(' '));
}
