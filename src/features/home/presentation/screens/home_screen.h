#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class HomeCubit;
class QVBoxLayout;
class SideBarLayout;

// The home shell: the sidebar on the leading side and the selected destination beside
// it. Only the selected destination exists; leaving it deletes its screen and the state
// holders that screen owns. The HomeCubit belongs to whoever shows the shell.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(std::shared_ptr<HomeCubit> home, std::function<void()> onSignOut = {},
                        QWidget* parent = nullptr);
    ~HomeScreen() override;

    // Builds a destination's screen, or answers nullptr for a destination without one.
    // The application wires the features' screens here once at start-up, so the shell
    // depends on no feature.
    using ScreenFactory = std::function<QWidget*(int index, const std::shared_ptr<HomeCubit>& home)>;
    static void setScreenFactory(ScreenFactory factory);

    HomeCubit* homeCubit() const { return home_.get(); }
    SideBarLayout* sidebar() const { return sidebar_; }
    // The mounted destination's screen.
    QWidget* currentScreen() const { return screen_; }
    int currentIndex() const { return screenIndex_; }

private:
    void render();
    QWidget* _buildScreen(int index);

    std::shared_ptr<HomeCubit> home_;
    SideBarLayout* sidebar_;
    QVBoxLayout* content_;
    QPointer<QWidget> screen_;
    int screenIndex_ = -1;
};
