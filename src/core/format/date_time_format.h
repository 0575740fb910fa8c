#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <functional>

class QObject;

// Dates and times as the user reads them: the settings' date format ("DD/MM/YYYY",
// "MM/DD/YYYY", "YYYY-MM-DD") and 12- or 24-hour clock, in the current language's digits.
// Stored texts, file names and CSV files keep their machine forms and never come here.
namespace DateTimeFormat {

QString date(const QDate& date);
QString time(const QTime& time);
// The short form a chart's axis has room for: day and month ("15 Mar").
QString dayAndMonth(const QDate& date);
// Local time: the date, a blank, the time.
QString dateTime(const QDateTime& time);

// The patterns above in Qt's notation, for date and time editors.
QString datePattern();
QString timePattern();

// Calls fn while receiver lives, whenever the date format, clock or zone changes.
void onChange(QObject* receiver, std::function<void()> fn);

}  // namespace DateTimeFormat
