#include "core/widgets/sidebar/sidebar_navigation.h"

#include "core/widgets/decorated_box.h"
#include "core/widgets/sidebar/sidebar_navigation_item.h"

#include <QFrame>
#include <QVBoxLayout>

SidebarNavigation::SidebarNavigation(const QList<SidebarNavEntry>& entries, int selectedIndex, bool expanded,
                                     std::function<void(int)> onSelect, QWidget* parent)
    : QScrollArea(parent), entries_(entries), selectedIndex_(selectedIndex) {
    setObjectName(QStringLiteral("SidebarNavigation"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(4);
    for (int i = 0; i < entries_.size(); ++i) {
        auto* item =
            new SidebarNavigationItem(entries_[i].iconAsset, entries_[i].label(), i == selectedIndex, expanded);
        item->setObjectName(QStringLiteral("SidebarNavigationItem%1").arg(i));
        connect(item, &QAbstractButton::clicked, this, [onSelect, i] {
            if (onSelect) onSelect(i);
        });
        column->addWidget(item);
        items_.append(item);
    }
    column->addStretch(1);
    setWidget(content);
    // The sidebar paints its own background under the list.
    makeScrollAreaTransparent(this);
}

void SidebarNavigation::setSelectedIndex(int index) {
    selectedIndex_ = index;
    for (int i = 0; i < items_.size(); ++i) items_[i]->setSelected(i == index);
}

void SidebarNavigation::setExpanded(bool expanded) {
    for (SidebarNavigationItem* item : items_) item->setExpanded(expanded);
}

void SidebarNavigation::retranslate() {
    for (int i = 0; i < items_.size(); ++i) items_[i]->setLabel(entries_[i].label());
}
