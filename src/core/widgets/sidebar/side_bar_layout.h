/*
 * Declares the sidebar column widget, which shares ownership of the cubit and passes its expanded
 * state down to a header, a navigation list and a footer. Those three are its Qt children, so the
 * raw pointers here do not own them.
 */
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVariantAnimation;
class SidebarCubit;
class SidebarFooter;
class SidebarHeader;
class SidebarNavigation;

// The navigation column of the home shell: 260 wide expanded, 80 collapsed, following
// the SidebarCubit. A window narrower than 1280 collapses it without storing anything.
class SideBarLayout : public QWidget {
    Q_OBJECT
public:
    static constexpr int expandedWidth = 260;
    static constexpr int collapsedWidth = 80;

    SideBarLayout(std::shared_ptr<SidebarCubit> sidebar, int selectedIndex, std::function<void(int)> onSelect,
                  std::function<void()> onSignOut, QWidget* parent = nullptr);
    ~SideBarLayout() override;

    void setSelectedIndex(int index);

    SidebarHeader* header() const { return header_; }
    SidebarNavigation* navigation() const { return navigation_; }
    SidebarFooter* footer() const { return footer_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Does nothing when the cubit's state is already shown; jumps to the final width when animate
    // is false or the widget is hidden.
    void render(bool animate);
    void applyResponsive();
    void loadProfile();
    void retranslate();

    std::shared_ptr<SidebarCubit> sidebar_;
    SidebarHeader* header_;
    SidebarNavigation* navigation_;
    SidebarFooter* footer_;
    QVariantAnimation* widthAnimation_;
    // The state last passed to the children, which render() compares with the cubit's.
    bool expanded_;
};
