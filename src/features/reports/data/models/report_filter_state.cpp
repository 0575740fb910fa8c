#include "features/reports/data/models/report_filter_state.h"

#include <QHashFunctions>

namespace reports {

ReportFilterState ReportFilterState::initial(const QDateTime& now) {
    return ReportFilterState{ReportDateRange::last7Days(now), QString(),
                             ReportExtraFilters{{ReportExtraKeys::saleStatus, QStringLiteral("completed")}}};
}

ReportFilterState ReportFilterState::copyWith(std::optional<ReportDateRange> dateRange,
                                              std::optional<QString> searchQuery,
                                              std::optional<ReportExtraFilters> extra) const {
    return ReportFilterState{dateRange ? *dateRange : this->dateRange, searchQuery ? *searchQuery : this->searchQuery,
                             extra ? *extra : this->extra};
}

ReportFilterState ReportFilterState::withExtra(const QString& key, std::optional<QString> value) const {
    ReportExtraFilters next = extra;
    qsizetype found = -1;
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (next[i].first == key) {
            found = i;
            break;
        }
    }
    if (!value) {
        if (found >= 0) next.removeAt(found);
    } else if (found >= 0) {
        next[found].second = std::move(value);
    } else {
        next.append({key, std::move(value)});
    }
    return copyWith(std::nullopt, std::nullopt, std::move(next));
}

std::optional<QString> ReportFilterState::extraValue(const QString& key) const {
    for (const auto& [k, v] : extra)
        if (k == key) return v;
    return std::nullopt;
}

bool ReportFilterState::operator==(const ReportFilterState& other) const {
    if (!(dateRange == other.dateRange) || searchQuery != other.searchQuery || extra.size() != other.extra.size())
        return false;
    for (const auto& [key, value] : extra) {
        bool matched = false;
        for (const auto& [otherKey, otherValue] : other.extra) {
            if (otherKey == key) {
                matched = otherValue == value;
                break;
            }
        }
        if (!matched) return false;
    }
    return true;
}

std::size_t qHash(const ReportFilterState& filters, std::size_t seed) noexcept {
    std::size_t entries = 0;
    for (const auto& [key, value] : filters.extra)
        entries += qHashMulti(0, key, value.has_value(), value.value_or(QString()));  // order-independent
    return qHashMulti(seed, filters.dateRange, filters.searchQuery, entries);
}

SaleOrigin ReportFilterState::origin() const {
    SaleOrigin origin;
    origin.tillId = extraValue(ReportExtraKeys::tillId);
    origin.shiftId = extraValue(ReportExtraKeys::shiftId);
    origin.currentShift = !origin.shiftId && extraValue(ReportExtraKeys::currentShift) == QStringLiteral("1");
    return origin;
}

ReportFilterState ReportFilterState::withOrigin(const SaleOrigin& origin) const {
    return withExtra(ReportExtraKeys::tillId, origin.tillId)
        .withExtra(ReportExtraKeys::shiftId, origin.shiftId)
        .withExtra(ReportExtraKeys::currentShift,
                   origin.currentShift ? std::optional<QString>(QStringLiteral("1")) : std::nullopt);
}

}  // namespace reports
