#include "core/widgets/sidebar/sidebar_navigation.h"

#include "core/widgets/decorated_box.h"
#include "core/widgets/sidebar/sidebar_navigation_item.h"

#include <QFrame>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kNavMargin = 8;
constexpr int kNavCompactMargin = 4;
constexpr int kNavSpacing = 4;
constexpr int kNavCompactSpacing = 2;
}  // namespace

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
    column->setContentsMargins(12, kNavMargin, 12, kNavMargin);
    column->setSpacing(kNavSpacing);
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

void SidebarNavigation::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    const int count = int(items_.size());
    const int full = count * SidebarNavigationItem::kHeight + std::max(0, count - 1) * kNavSpacing + 2 * kNavMargin;
    setCompact(event->size().height() < full);
}

void SidebarNavigation::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    if (QLayout* column = widget()->layout()) {
        column->setContentsMargins(12, compact ? kNavCompactMargin : kNavMargin, 12,
                                   compact ? kNavCompactMargin : kNavMargin);
        column->setSpacing(compact ? kNavCompactSpacing : kNavSpacing);
    }
    for (SidebarNavigationItem* item : items_) item->setCompact(compact);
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
