#include "features/stock_adjustment_history/presentation/cubit/stock_adjustment_history_state.h"

#include "core/utils/search_fold.h"

namespace stock_adjustment_history {

StockAdjustmentHistoryState StockAdjustmentHistoryState::copyWith(const Changes& c) const {
    StockAdjustmentHistoryState next = *this;
    if (c.status) next.status = *c.status;
    if (c.adjustments) next.adjustments = *c.adjustments;
    if (c.selectedAdjustment) next.selectedAdjustment = *c.selectedAdjustment;
    if (c.searchText) next.searchText = *c.searchText;
    if (c.selectedDateRange) next.selectedDateRange = *c.selectedDateRange;
    if (c.selectedReason) next.selectedReason = c.selectedReason;
    if (c.clearSelectedReason) next.selectedReason.reset();
    if (c.selectedStatus) next.selectedStatus = c.selectedStatus;
    if (c.clearSelectedStatus) next.selectedStatus.reset();
    if (c.selectedEmployee) next.selectedEmployee = c.selectedEmployee;
    if (c.clearSelectedEmployee) next.selectedEmployee.reset();
    if (c.loading) next.loading = *c.loading;
    if (c.clearError) {
        next.error.reset();
    } else if (c.error) {
        next.error = c.error;
    }
    return next;
}

FilteredAdjustments StockAdjustmentHistoryState::filteredAdjustments() const {
    return filteredAdjustmentsAt(QDateTime::currentDateTime());
}

FilteredAdjustments StockAdjustmentHistoryState::filteredAdjustmentsAt(const QDateTime& now) const {
    const QString query = SearchFold::fold(searchText.trimmed());
    std::vector<std::size_t> kept;
    const AdjustmentList& all = adjustments.list();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const AdjustmentModel& a = all[i];
        if (!includes(selectedDateRange, a.createdAt, now)) continue;
        if (selectedReason && a.reason != *selectedReason) continue;
        if (selectedStatus && a.status != *selectedStatus) continue;
        if (selectedEmployee && a.createdBy != *selectedEmployee) continue;
        if (!query.isEmpty()) {
            bool found = SearchFold::fold(a.id).contains(query) || SearchFold::fold(a.number).contains(query);
            for (const auto& line : a.products) {
                if (found) break;
                found = SearchFold::fold(line.name).contains(query) || SearchFold::fold(line.sku).contains(query);
            }
            if (!found) continue;
        }
        kept.push_back(i);
    }
    return FilteredAdjustments(adjustments.shared(), std::move(kept));
}

}  // namespace stock_adjustment_history
