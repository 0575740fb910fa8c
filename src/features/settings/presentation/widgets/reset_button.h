#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class SecondaryButton;

namespace settings {

// Restores the defaults after a confirmation; always active.
class ResetButton : public QWidget {
    Q_OBJECT
public:
    explicit ResetButton(std::function<void()> onPressed, QWidget* parent = nullptr);

    SecondaryButton* button() const { return button_; }

private:
    QCoro::Task<> confirm();

    SecondaryButton* button_;
    std::function<void()> onPressed_;
};

}  // namespace settings
