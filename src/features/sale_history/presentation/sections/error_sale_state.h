#pragma once

#include <QWidget>

#include <memory>

class AppButton;
class AppLabel;

namespace sale_history {

class SalesHistoryCubit;

// The load's error with a retry that starts again from the default filters.
class SaleErrorState : public QWidget {
    Q_OBJECT
public:
    SaleErrorState(const QString& message, std::shared_ptr<SalesHistoryCubit> cubit, QWidget* parent = nullptr);

    AppLabel* messageLabel() const { return message_; }
    AppButton* retryButton() const { return retry_; }

private:
    AppLabel* message_;
    AppButton* retry_;
};

}  // namespace sale_history
