#pragma once

#include "core/widgets/app_icon_button.h"

#include <functional>

class QVariantAnimation;

// The chevron that expands or collapses the sidebar.
class SidebarToggleButton : public AppIconButton {
    Q_OBJECT
public:
    SidebarToggleButton(bool expanded, std::function<void()> onToggle, QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return expanded_; }
    void retranslate();

private:
    bool expanded_;
    QVariantAnimation* fade_;
};
