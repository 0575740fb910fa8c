#pragma once

#include <QDateTime>
#include <QString>

#include <array>

namespace stock_adjustment_history {

// The history's date filter (the sales history has its own of this name).
enum class DateRangeFilter { today, last7Days, last30Days, allTime };

inline constexpr std::array<DateRangeFilter, 4> allDateRangeFilters{
    DateRangeFilter::today, DateRangeFilter::last7Days, DateRangeFilter::last30Days, DateRangeFilter::allTime};

// "Today", "Last 7 Days", "Last 30 Days", "All Time" in English, in the current language.
QString label(DateRangeFilter range);

// Whether an adjustment made at createdAt passes the filter at now (both local). The day
// ranges count whole days of the difference, so anything under 8 × 24 hours is within the
// last 7 days; a createdAt after now passes them.
bool includes(DateRangeFilter range, const QDateTime& createdAt, const QDateTime& now);

}  // namespace stock_adjustment_history
