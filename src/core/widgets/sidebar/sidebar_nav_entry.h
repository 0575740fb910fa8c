#pragma once

#include <QList>
#include <QString>

// One destination of the sidebar: its icon asset and its label's translation key.
struct SidebarNavEntry {
    QString iconAsset;
    QString labelKey;

    QString label() const;
    // The eleven destinations, in the home shell's index order.
    static const QList<SidebarNavEntry>& all();
};
