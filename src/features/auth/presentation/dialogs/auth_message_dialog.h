#pragma once

#include "core/dialogs/app_dialog.h"

#include <functional>

class AppButton;

namespace auth {

// The password screens' closing dialogs: an icon, a title, a centred text and one button.
// The button accepts. Escape rejects, unless onEscape is set, which then runs instead.
class AuthMessageDialog : public AppDialog {
    Q_OBJECT
public:
    AuthMessageDialog(const QString& icon, const QString& title, const QString& text, const QString& button,
                      QWidget* parent);

    void setOnEscape(std::function<void()> onEscape) { onEscape_ = std::move(onEscape); }
    AppButton* button() const { return button_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppButton* button_;
    std::function<void()> onEscape_;
};

}  // namespace auth
