#include "core/utils/sales_figures.h"

namespace SalesFigures {

QDate firstDay(Period period, QDate today) {
    switch (period) {
    case Period::today: return today;
    case Period::yesterday: return today.addDays(-1);
    case Period::thisWeek: return today.addDays(1 - today.dayOfWeek());
    case Period::last7Days: return today.addDays(-6);
    case Period::last30Days: return today.addDays(-29);
    case Period::thisMonth: return QDate(today.year(), today.month(), 1);
    case Period::thisYear: return QDate(today.year(), 1, 1);
    }
    return today;
}

QDate lastDay(Period period, QDate today) {
    const QDate first = firstDay(period, today);
    switch (period) {
    case Period::yesterday: return first;
    case Period::thisWeek: return first.addDays(6);
    case Period::thisMonth: return first.addMonths(1).addDays(-1);
    case Period::thisYear: return QDate(today.year(), 12, 31);
    case Period::today:
    case Period::last7Days:
    case Period::last30Days: break;
    }
    return today;
}

namespace {

// The wall-clock time on that day, in the same kind of time as `like`.
QDateTime at(const QDateTime& like, QDate day, QTime time) {
    QDateTime result = like;
    result.setDate(day);
    result.setTime(time);
    return result;
}

}  // namespace

QDateTime periodStart(Period period, const QDateTime& now) {
    return at(now, firstDay(period, now.date()), QTime(0, 0));
}

QDateTime periodEnd(Period period, const QDateTime& now) {
    return at(now, lastDay(period, now.date()), QTime(23, 59, 59));
}

}  // namespace SalesFigures
