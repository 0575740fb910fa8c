#pragma once

#include "core/widgets/sidebar/sidebar_nav_entry.h"

#include <QScrollArea>

#include <functional>

class SidebarNavigationItem;

// The scrolling list of destinations; tapping one calls back with its position. Shorter than
// the list at its full spacing, it tightens so that every entry still shows; shorter still,
// it scrolls (wheel, and Tab brings the focused entry into view).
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
    bool isCompact() const { return compact_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCompact(bool compact);

    QList<SidebarNavEntry> entries_;
    QList<SidebarNavigationItem*> items_;
    int selectedIndex_;
    bool compact_ = false;
};
