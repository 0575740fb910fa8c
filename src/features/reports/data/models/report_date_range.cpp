#include "features/reports/data/models/report_date_range.h"

#include "core/utils/sales_figures.h"

#include <QHashFunctions>

#include <utility>

namespace reports {

namespace {

constexpr qint64 kDaySecs = 24 * 60 * 60;

// The given wall-clock date and time, in the same kind of time (and offset) as `like`.
QDateTime at(const QDateTime& like, QDate date, QTime time) {
    QDateTime result = like;
    result.setDate(date);
    result.setTime(time);
    return result;
}

QDateTime midnight(const QDateTime& now) { return at(now, now.date(), QTime(0, 0)); }

ReportDateRange make(ReportDateRangePreset preset, QDateTime start, QDateTime end) {
    return ReportDateRange{preset, std::move(start), std::move(end)};
}

// The periods start where every page starts them; a report's window ends at the moment it
// was chosen.
QDateTime startOf(SalesFigures::Period period, const QDateTime& now) { return SalesFigures::periodStart(period, now); }

}  // namespace

QDateTime reportNow(const ReportClock& clock) { return clock ? clock() : QDateTime::currentDateTime(); }

ReportDateRange ReportDateRange::today(const QDateTime& now) {
    return make(ReportDateRangePreset::today, startOf(SalesFigures::Period::today, now), now);
}

ReportDateRange ReportDateRange::yesterday(const QDateTime& now) {
    const QDateTime start = midnight(now).addSecs(-kDaySecs);
    return make(ReportDateRangePreset::yesterday, start, endOfDay(start));
}

ReportDateRange ReportDateRange::thisWeek(const QDateTime& now) {
    return make(ReportDateRangePreset::thisWeek, startOf(SalesFigures::Period::thisWeek, now), now);
}

ReportDateRange ReportDateRange::last7Days(const QDateTime& now) {
    return make(ReportDateRangePreset::last7Days, startOf(SalesFigures::Period::last7Days, now), now);
}

ReportDateRange ReportDateRange::last30Days(const QDateTime& now) {
    return make(ReportDateRangePreset::last30Days, startOf(SalesFigures::Period::last30Days, now), now);
}

ReportDateRange ReportDateRange::thisMonth(const QDateTime& now) {
    return make(ReportDateRangePreset::thisMonth, startOf(SalesFigures::Period::thisMonth, now), now);
}

ReportDateRange ReportDateRange::lastMonth(const QDateTime& now) {
    const QDate first(now.date().year(), now.date().month(), 1);
    const QDateTime last = at(now, first, QTime(0, 0)).addSecs(-kDaySecs);
    const QDate lastFirst(last.date().year(), last.date().month(), 1);
    return make(ReportDateRangePreset::lastMonth, at(now, lastFirst, QTime(0, 0)), endOfDay(last));
}

ReportDateRange ReportDateRange::thisYear(const QDateTime& now) {
    return make(ReportDateRangePreset::thisYear, startOf(SalesFigures::Period::thisYear, now), now);
}

ReportDateRange ReportDateRange::allTime(const QDateTime& now) {
    return make(ReportDateRangePreset::allTime, at(now, QDate(1, 1, 1), QTime(0, 0)), now);
}

ReportDateRange ReportDateRange::custom(QDate first, QDate last) {
    if (last < first) std::swap(first, last);
    return make(ReportDateRangePreset::custom, QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59)));
}

ReportDateRange ReportDateRange::forPreset(ReportDateRangePreset preset, const QDateTime& now) {
    switch (preset) {
    case ReportDateRangePreset::today: return today(now);
    case ReportDateRangePreset::yesterday: return yesterday(now);
    case ReportDateRangePreset::thisWeek: return thisWeek(now);
    case ReportDateRangePreset::last7Days: return last7Days(now);
    case ReportDateRangePreset::last30Days: return last30Days(now);
    case ReportDateRangePreset::thisMonth: return thisMonth(now);
    case ReportDateRangePreset::lastMonth: return lastMonth(now);
    case ReportDateRangePreset::thisYear: return thisYear(now);
    case ReportDateRangePreset::allTime: return allTime(now);
    case ReportDateRangePreset::custom: break;
    }
    return last7Days(now);
}

QString ReportDateRange::sqliteLocal(const QDateTime& time) {
    const QDate d = time.date();
    const QTime t = time.time();
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

QDateTime ReportDateRange::endOfDay(const QDateTime& time) { return at(time, time.date(), QTime(23, 59, 59)); }

bool ReportDateRange::operator==(const ReportDateRange& other) const {
    return preset == other.preset && start == other.start && end == other.end;
}

std::size_t qHash(const ReportDateRange& range, std::size_t seed) noexcept {
    return qHashMulti(seed, static_cast<int>(range.preset), range.start.toMSecsSinceEpoch(),
                      range.end.toMSecsSinceEpoch());
}

}  // namespace reports
