#include "features/stock_adjustment_history/data/models/date_range_filter.h"

#include "core/localization/localization.h"

namespace stock_adjustment_history {

QString label(DateRangeFilter range) {
    switch (range) {
    case DateRangeFilter::today: return trKey("stockAdjustments.historyLabels.today");
    case DateRangeFilter::last7Days: return trKey("stockAdjustments.historyLabels.last7Days");
    case DateRangeFilter::last30Days: return trKey("stockAdjustments.historyLabels.last30Days");
    case DateRangeFilter::allTime: return trKey("stockAdjustments.historyLabels.allTime");
    }
    return {};
}

namespace {
// Whole days of now - createdAt, truncated toward zero.
qint64 wholeDaysBetween(const QDateTime& createdAt, const QDateTime& now) {
    constexpr qint64 dayMs = 24LL * 60 * 60 * 1000;
    return createdAt.msecsTo(now) / dayMs;
}
}  // namespace

bool includes(DateRangeFilter range, const QDateTime& createdAt, const QDateTime& now) {
    switch (range) {
    case DateRangeFilter::today: return createdAt.toLocalTime().date() == now.toLocalTime().date();
    case DateRangeFilter::last7Days: return wholeDaysBetween(createdAt, now) <= 7;
    case DateRangeFilter::last30Days: return wholeDaysBetween(createdAt, now) <= 30;
    case DateRangeFilter::allTime: return true;
    }
    return true;
}

}  // namespace stock_adjustment_history
