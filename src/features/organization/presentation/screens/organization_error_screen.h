#pragma once

#include <QWidget>

#include <functional>

class AppLabel;
class PrimaryButton;

// The bootstrap failed: what went wrong and a button to run it again.
class OrganizationErrorScreen : public QWidget {
    Q_OBJECT
public:
    OrganizationErrorScreen(QString message, std::function<void()> onRetry, QWidget* parent = nullptr);

    AppLabel* titleLabel() const { return title_; }
    AppLabel* messageLabel() const { return message_; }
    PrimaryButton* retryButton() const { return retry_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    AppLabel* title_;
    AppLabel* message_;
    PrimaryButton* retry_;
};
