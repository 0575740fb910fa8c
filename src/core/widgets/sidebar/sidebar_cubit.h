#pragma once

#include "core/state/cubit.h"

#include <QCoro/QCoroTask>

#include <memory>

class SidebarPreferenceService;

struct SidebarState {
    bool isExpanded = true;
    bool operator==(const SidebarState&) const = default;
};

// Expanded or collapsed: the user's stored choice, overridden (never stored) while the
// window is too narrow.
class SidebarCubit : public Cubit<SidebarState> {
public:
    explicit SidebarCubit(std::shared_ptr<SidebarPreferenceService> preferences);

    void toggle();
    void expand();
    void collapse();
    void applyResponsiveOverride(bool isCompact);

private:
    QCoro::Task<> _loadPersisted();

    std::shared_ptr<SidebarPreferenceService> preferences_;
    bool _preferredExpanded = true;
    bool _compactOverride = false;
};
