#pragma once

#include <QWidget>

#include <functional>

class QBoxLayout;
class SidebarText;
class SidebarToggleButton;

// Logo, name and tagline, and the toggle. Narrow (collapsed, or less than 160 wide while
// the width animates): the logo above the toggle. In a compact window there is no toggle.
class SidebarHeader : public QWidget {
    Q_OBJECT
public:
    SidebarHeader(bool expanded, std::function<void()> onToggle, QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    void setCompact(bool compact);
    void retranslate();
    bool isWideArrangement() const { return wide_; }
    SidebarToggleButton* toggleButton() const { return toggle_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    bool expanded_;
    bool compact_ = false;
    bool wide_ = false;
    QWidget* logo_;
    QWidget* titleBlock_;
    SidebarText* name_;
    SidebarText* tagline_;
    SidebarToggleButton* toggle_;
    QBoxLayout* layout_;
};
