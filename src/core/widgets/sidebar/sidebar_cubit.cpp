/*
 * Keeps the user's choice apart from the narrow-window override and emits the state that results
 * from both. Only expand() and collapse() save.
 */
#include "core/widgets/sidebar/sidebar_cubit.h"

#include "core/widgets/sidebar/sidebar_preference_service.h"

SidebarCubit::SidebarCubit(std::shared_ptr<SidebarPreferenceService> preferences)
    : Cubit(SidebarState{true}), preferences_(std::move(preferences)) {
    _loadPersisted();
}

QCoro::Task<> SidebarCubit::_loadPersisted() {
    auto alive = lifeGuard();
    auto preferences = preferences_;
    const bool stored = co_await preferences->getExpanded();
    // The cubit may be gone after the await, so no member is touched before this check.
    if (!*alive) co_return;
    _preferredExpanded = stored;
    // An override applied meanwhile wins; the choice comes back when the window widens.
    if (!_compactOverride) emitIfChanged(SidebarState{stored});
}

void SidebarCubit::toggle() {
    if (state().isExpanded)
        collapse();
    else
        expand();
}

void SidebarCubit::expand() {
    _preferredExpanded = true;
    _compactOverride = false;
    emitIfChanged(SidebarState{true});
    preferences_->saveExpanded(true);
}

void SidebarCubit::collapse() {
    _preferredExpanded = false;
    _compactOverride = false;
    emitIfChanged(SidebarState{false});
    preferences_->saveExpanded(false);
}

// With a preference of expanded, narrowing emits collapsed and widening emits expanded again. A
// sidebar the user had collapsed sets no override, so widening leaves it alone.
void SidebarCubit::applyResponsiveOverride(bool isCompact) {
    if (isCompact && state().isExpanded) {
        _compactOverride = true;
        emitIfChanged(SidebarState{false});
    } else if (!isCompact && _compactOverride) {
        _compactOverride = false;
        emitIfChanged(SidebarState{_preferredExpanded});
    }
}
