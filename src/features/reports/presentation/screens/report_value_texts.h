#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>

namespace reports {

// The texts report cells and CSV files share. They never follow the language's digits or
// calendar: a report reads the same, and its file parses the same, whatever the locale.
namespace ReportTexts {

// Exactly `decimals` decimals, "." as separator, no grouping; a tie rounds away from zero
// (2.5 -> "3"). NaN is "NaN"; magnitudes of 1e21 and more are written in exponent form.
QString fixed(double value, int decimals);
QString wholeNumber(std::int64_t value);
// "YYYY-MM-DD" and "YYYY-MM-DD HH:MM" of the local time.
QString date(const QDateTime& time);
QString dateTime(const QDateTime& time);
// The date, or "-" when there is none.
QString dateOrDash(const std::optional<QDateTime>& time);
// The same dates as the user reads them on screen, following the settings.
QString shownDate(const QDateTime& time);
QString shownDateOrDash(const std::optional<QDateTime>& time);
// The text, or "-" when there is none or it is blank.
QString textOrDash(const std::optional<QString>& text);
// A quantity rounded to a whole number, with "+" in front when it is above zero.
QString signedQuantity(double quantity);

}  // namespace ReportTexts

}  // namespace reports
