#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class HomeCubit;
class HomeScreen;

// Shows the home shell over a HomeCubit of its own, closed when the shell goes away, so
// each showing starts on the dashboard with nothing pending.
class HomeShell : public QWidget {
    Q_OBJECT
public:
    explicit HomeShell(std::function<void()> onSignOut = {}, QWidget* parent = nullptr);
    ~HomeShell() override;

    HomeScreen* screen() const { return screen_; }
    const std::shared_ptr<HomeCubit>& homeCubit() const { return home_; }
    // A stock alert stays long enough to be read.
    static constexpr int kStockAlertMs = 5000;

private:
    std::shared_ptr<HomeCubit> home_;
    HomeScreen* screen_;
};
