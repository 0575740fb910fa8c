#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Numbers, dates and month names of the display language. Arabic uses Latin digits, so one
// screen never mixes two digit sets (the Emirates' Arabic has Latin digits and the usual
// month names).
QLocale displayLocale();

namespace PluralRules {
// The plural category of a count in a language: English "one"/"other"; Arabic also "zero",
// "two", "few" and "many".
QString category(const QString& locale, qint64 count);
QStringList categories(const QString& locale);
}  // namespace PluralRules

// A text that changes with a number: the key holds one text per plural category of the
// display language; {count} is the number as the language writes it.
QString trPlural(const QString& key, qint64 count, QVariantMap args = {});
inline QString trPlural(const char* key, qint64 count, const QVariantMap& args = {}) {
    return trPlural(QString::fromLatin1(key), count, args);
}
