#include "features/sale_history/presentation/cubit/sales_history_state.h"

#include <algorithm>

namespace sale_history {

bool ActiveFilters::hasActiveFilters() const {
    return !searchQuery.isEmpty() || dateRangeFilter != DateRangeFilter::thisMonth || paymentMethod.has_value() ||
           origin.any();
}

ActiveFilters ActiveFilters::copyWith(const ActiveFiltersChanges& changes) const {
    ActiveFilters next = *this;
    if (changes.searchQuery) next.searchQuery = *changes.searchQuery;
    if (changes.dateRangeFilter) next.dateRangeFilter = *changes.dateRangeFilter;
    if (changes.paymentMethod) next.paymentMethod = changes.paymentMethod;
    if (changes.clearPaymentMethod) next.paymentMethod.reset();
    if (changes.origin) next.origin = *changes.origin;
    return next;
}

int SalesHistoryLoaded::totalPages() const {
    const qsizetype pages = (qsizetype(totalSales) + kPageSize - 1) / kPageSize;
    return static_cast<int>(std::clamp<qsizetype>(pages, 1, kMaxPages));
}

SalesHistoryLoaded SalesHistoryLoaded::copyWith(const SalesHistoryLoadedChanges& changes) const {
    SalesHistoryLoaded next = *this;
    if (changes.selectedSale) next.selectedSale = changes.selectedSale;
    if (changes.clearSelectedSale) next.selectedSale.reset();
    return next;
}

}  // namespace sale_history
