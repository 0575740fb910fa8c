#pragma once

#include "core/dialogs/app_dialog.h"

#include <functional>

class AppButton;
class QAbstractButton;

namespace stock_adjustment {

// Asks to complete the adjustment; shows no figures. A tap outside does not close it, and
// only the first button pressed counts.
class CompleteAdjustmentDialog : public AppDialog {
    Q_OBJECT
public:
    CompleteAdjustmentDialog(std::function<void()> onCancel, std::function<void()> onConfirm,
                             QWidget* parent = nullptr);

    QAbstractButton* cancelButton() const { return cancel_; }
    AppButton* confirmButton() const { return confirm_; }

private:
    void press(const std::function<void()>& action);

    std::function<void()> onCancel_;
    std::function<void()> onConfirm_;
    QAbstractButton* cancel_;
    AppButton* confirm_;
    bool pressed_ = false;
};

}  // namespace stock_adjustment
