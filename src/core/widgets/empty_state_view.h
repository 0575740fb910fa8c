#pragma once

#include <QWidget>

#include <functional>

class AppButton;
class AppLabel;

// What an empty page shows: an icon, what the page is for, and its first action when it
// has one ("Add your first product"), centred.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    EmptyStateView(const QString& icon, const QString& title, const QString& message, const QString& actionLabel = {},
                   std::function<void()> onAction = {}, QWidget* parent = nullptr);

    AppLabel* titleLabel() const { return title_; }
    AppLabel* messageLabel() const { return message_; }
    // None without an action.
    AppButton* actionButton() const { return action_; }

private:
    AppLabel* title_;
    AppLabel* message_;
    AppButton* action_ = nullptr;
};
