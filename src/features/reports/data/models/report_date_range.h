#pragma once

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <functional>

namespace reports {

// Where "now" comes from; tests pin it to a fixed moment.
using ReportClock = std::function<QDateTime()>;
// The clock's moment, or the current local time when no clock is given.
QDateTime reportNow(const ReportClock& clock);

enum class ReportDateRangePreset {
    today,
    yesterday,
    thisWeek,
    last7Days,
    last30Days,
    thisMonth,
    lastMonth,
    thisYear,
    allTime,
    custom
};

// A reporting period of local date-times. Its end is fixed when it is built, so reloads,
// pages and sorting keep the same window until another period is chosen.
struct ReportDateRange {
    ReportDateRangePreset preset = ReportDateRangePreset::last7Days;
    QDateTime start;
    QDateTime end;

    static ReportDateRange today(const QDateTime& now);
    static ReportDateRange yesterday(const QDateTime& now);
    static ReportDateRange thisWeek(const QDateTime& now);
    static ReportDateRange last7Days(const QDateTime& now);
    static ReportDateRange last30Days(const QDateTime& now);
    static ReportDateRange thisMonth(const QDateTime& now);
    static ReportDateRange lastMonth(const QDateTime& now);
    static ReportDateRange thisYear(const QDateTime& now);
    // From the first day any sale can carry up to now.
    static ReportDateRange allTime(const QDateTime& now);
    // Whole days from the first day's midnight to the last day's 23:59:59, as a calendar picks them.
    static ReportDateRange custom(QDate first, QDate last);
    // The factory of a preset; custom gives last7Days (no operation builds a custom range).
    static ReportDateRange forPreset(ReportDateRangePreset preset, const QDateTime& now);

    // The stored local text form of start and end ("YYYY-MM-DD HH:MM:SS").
    QString startIso() const { return sqliteLocal(start); }
    QString endIso() const { return sqliteLocal(end); }

    static QString sqliteLocal(const QDateTime& time);
    // The calendar day of time at 23:59:59, no fractions.
    static QDateTime endOfDay(const QDateTime& time);

    bool operator==(const ReportDateRange& other) const;
};

std::size_t qHash(const ReportDateRange& range, std::size_t seed = 0) noexcept;

}  // namespace reports
