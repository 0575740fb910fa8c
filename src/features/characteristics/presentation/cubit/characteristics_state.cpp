#include "features/characteristics/presentation/cubit/characteristics_state.h"

namespace characteristics {

CharacteristicsState CharacteristicsState::copyWith(const Changes& c) const {
    CharacteristicsState next = *this;
    if (c.status) next.status = *c.status;
    if (c.library) next.library = *c.library;
    if (c.currentOptions) next.currentOptions = *c.currentOptions;
    if (c.stats) next.stats = *c.stats;
    if (c.searchQuery) next.searchQuery = *c.searchQuery;
    if (c.typeFilter) next.typeFilter = c.typeFilter;
    if (c.activeFilter) next.activeFilter = c.activeFilter;
    if (c.categoryIdFilter) next.categoryIdFilter = c.categoryIdFilter;
    if (c.selectedIds) next.selectedIds = *c.selectedIds;
    next.errorMessage = c.errorMessage;
    if (c.currentPage) next.currentPage = *c.currentPage;
    if (c.totalItems) next.totalItems = *c.totalItems;
    if (c.similarCharacteristics) next.similarCharacteristics = *c.similarCharacteristics;
    if (c.isCheckingSimilar) next.isCheckingSimilar = *c.isCheckingSimilar;
    if (c.clearTypeFilter) next.typeFilter.reset();
    if (c.clearActiveFilter) next.activeFilter.reset();
    if (c.clearCategoryFilter) next.categoryIdFilter.reset();
    if (c.clearSimilarCharacteristics) next.similarCharacteristics.clear();
    return next;
}

}  // namespace characteristics
