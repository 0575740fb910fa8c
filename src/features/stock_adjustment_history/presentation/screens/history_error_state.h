#pragma once

#include <QWidget>

#include <functional>

class AppButton;
class AppLabel;

namespace stock_adjustment_history {

// A failed load: the message and a retry button, centred.
class ErrorState : public QWidget {
    Q_OBJECT
public:
    ErrorState(const QString& message, std::function<void()> onRetry, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    AppLabel* messageLabel() const { return message_; }
    AppButton* retryButton() const { return retry_; }

private:
    AppLabel* message_;
    AppButton* retry_;
};

}  // namespace stock_adjustment_history
