#pragma once

#include <QCoro/QCoroTask>

// The user's sidebar choice under "sidebar_expanded"; expanded when nothing is stored.
class SidebarPreferenceService {
public:
    QCoro::Task<bool> getExpanded() const;
    QCoro::Task<> saveExpanded(bool expanded) const;
};
