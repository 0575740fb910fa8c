#pragma once

#include <QWidget>

#include <functional>

class AppIconButton;
class QBoxLayout;
class SidebarText;

// The current profile's picture and name, the Lock button (while the administrator lock is
// open) and the sign-out button. Wide (expanded and at least 160 wide): one row; otherwise
// the avatar (name as its tooltip) above the buttons.
class SidebarFooter : public QWidget {
    Q_OBJECT
public:
    SidebarFooter(const QString& userName, const QString& picturePath, bool expanded, std::function<void()> onSignOut,
                  QWidget* parent = nullptr);

    void setUser(const QString& userName, const QString& picturePath);
    void setExpanded(bool expanded);
    void retranslate();
    bool isWideArrangement() const { return wide_; }
    QString userName() const;
    AppIconButton* signOutButton() const { return signOut_; }
    AppIconButton* lockButton() const { return lock_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();
    void showLockState();

    bool expanded_;
    bool wide_ = false;
    QWidget* avatar_;
    SidebarText* name_;
    AppIconButton* lock_;
    AppIconButton* signOut_;
    QBoxLayout* layout_;
};
