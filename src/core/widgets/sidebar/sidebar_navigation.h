#pragma once

#include "core/widgets/sidebar/sidebar_nav_entry.h"

#include <QScrollArea>

#include <functional>

class SidebarNavigationItem;

// The scrolling list of destinations; tapping one calls back with its position.
class SidebarNavigation : public QScrollArea {
    Q_OBJECT
public:
    SidebarNavigation(const QList<SidebarNavEntry>& entries, int selectedIndex, bool expanded,
                      std::function<void(int)> onSelect, QWidget* parent = nullptr);

    void setSelectedIndex(int index);
    int selectedIndex() const { return selectedIndex_; }
    void setExpanded(bool expanded);
    void retranslate();
    const QList<SidebarNavigationItem*>& items() const { return items_; }

private:
    QList<SidebarNavEntry> entries_;
    QList<SidebarNavigationItem*> items_;
    int selectedIndex_;
};
