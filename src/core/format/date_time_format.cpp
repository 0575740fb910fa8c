#include "core/format/date_time_format.h"

#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"

#include <QLocale>

namespace DateTimeFormat {

namespace {

QLocale currentLocale() { return displayLocale(); }

}  // namespace

QString datePattern() {
    const QString& format = EffectiveSettings::current().dateFormat;
    if (format == QLatin1String("MM/DD/YYYY")) return QStringLiteral("MM/dd/yyyy");
    if (format == QLatin1String("YYYY-MM-DD")) return QStringLiteral("yyyy-MM-dd");
    return QStringLiteral("dd/MM/yyyy");
}

QString timePattern() {
    return EffectiveSettings::current().timeFormat == QLatin1String("12-hour") ? QStringLiteral("h:mm AP")
                                                                               : QStringLiteral("HH:mm");
}

QString date(const QDate& date) { return currentLocale().toString(date, datePattern()); }

QString time(const QTime& time) { return currentLocale().toString(time, timePattern()); }

QString dayAndMonth(const QDate& date) { return currentLocale().toString(date, QStringLiteral("d MMM")); }

QString dateTime(const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    return date(local.date()) + QLatin1Char(' ') + DateTimeFormat::time(local.time());
}

void onChange(QObject* receiver, std::function<void()> fn) {
    QObject::connect(&EffectiveSettings::instance(), &EffectiveSettings::datesChanged, receiver, std::move(fn));
}

}  // namespace DateTimeFormat
