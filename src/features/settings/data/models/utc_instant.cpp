#include "features/settings/data/models/utc_instant.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

using namespace std::chrono;

UtcInstant UtcInstants::now() { return time_point_cast<microseconds>(system_clock::now()); }

QString UtcInstants::format(UtcInstant instant) {
    const auto millis = floor<milliseconds>(instant.time_since_epoch());
    const qint64 extraMicros = (instant.time_since_epoch() - millis).count();
    QDateTime utc = QDateTime::fromMSecsSinceEpoch(millis.count(), QTimeZone::utc());
    QString text = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (extraMicros != 0) text += QStringLiteral("%1").arg(extraMicros, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

std::optional<UtcInstant> UtcInstants::parse(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("\\A(\\d{4})-(\\d{2})-(\\d{2})[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?"
                       "\\s*(Z|z|[+-]\\d{2}(?::?\\d{2})?)?\\z"));
    const auto match = pattern.match(text.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) return std::nullopt;

    const QString fraction = match.captured(7).leftJustified(6, QLatin1Char('0')).left(6);
    const qint64 micros = fraction.toLongLong();

    const QString zone = match.captured(8);
    QDateTime moment;
    if (zone.isEmpty()) {
        moment = QDateTime(date, time);  // local time
    } else if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0) {
        moment = QDateTime(date, time, QTimeZone::utc());
    } else {
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        const int offset = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
        moment = QDateTime(date, time, QTimeZone(offset));
    }
    if (!moment.isValid()) return std::nullopt;
    return UtcInstant(milliseconds(moment.toMSecsSinceEpoch()) + microseconds(micros));
}
