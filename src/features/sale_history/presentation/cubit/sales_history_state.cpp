#include "features/sale_history/presentation/cubit/sales_history_state.h"

#include <algorithm>

namespace SalesHistory {

bool ActiveFilters::hasActiveFilters() const {
    return !searchQuery.isEmpty() || dateRangeFilter != DateRangeFilter::thisMonth || paymentMethod.has_value();
}

ActiveFilters ActiveFilters::copyWith(const ActiveFiltersChanges& changes) const {
    ActiveFilters next = *this;
    if (changes.searchQuery) next.searchQuery = *changes.searchQuery;
    if (changes.dateRangeFilter) next.dateRangeFilter = *changes.dateRangeFilter;
    if (changes.paymentMethod) next.paymentMethod = changes.paymentMethod;
    if (changes.clearPaymentMethod) next.paymentMethod.reset();
    return next;
}

int SalesHistoryLoaded::totalPages() const {
    const qsizetype pages = (filteredSales.size() + kPageSize - 1) / kPageSize;
    return static_cast<int>(std::clamp<qsizetype>(pages, 1, kMaxPages));
}

QList<SaleModel> SalesHistoryLoaded::pagedSales() const {
    const qsizetype start = qsizetype(currentPage - 1) * kPageSize;
    if (start < 0 || start >= filteredSales.size()) return {};
    const qsizetype end = std::min<qsizetype>(qsizetype(currentPage) * kPageSize, filteredSales.size());
    return filteredSales.mid(start, end - start);
}

SalesHistoryLoaded SalesHistoryLoaded::copyWith(const SalesHistoryLoadedChanges& changes) const {
    SalesHistoryLoaded next = *this;
    if (changes.filteredSales) next.filteredSales = *changes.filteredSales;
    if (changes.summary) next.summary = *changes.summary;
    if (changes.filters) next.filters = *changes.filters;
    if (changes.selectedSale) next.selectedSale = changes.selectedSale;
    if (changes.clearSelectedSale) next.selectedSale.reset();
    if (changes.sortColumn) next.sortColumn = *changes.sortColumn;
    if (changes.sortDirection) next.sortDirection = *changes.sortDirection;
    if (changes.currentPage) next.currentPage = *changes.currentPage;
    next.pageSize = kPageSize;
    return next;
}

}  // namespace SalesHistory
