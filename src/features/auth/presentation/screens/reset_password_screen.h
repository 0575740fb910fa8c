#pragma once

#include "core/dialogs/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppButton;

class AppLabel;
class CustomTextField;

namespace auth {

class AuthCubit;
class AuthPlainPage;

// Sets the new password after a reset link; shown as the only screen.
class ResetPasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ResetPasswordScreen(std::shared_ptr<AuthCubit> cubit, QWidget* parent = nullptr);
    ~ResetPasswordScreen() override;

    CustomTextField* passwordField() const { return password_; }
    CustomTextField* confirmField() const { return confirm_; }
    AppButton* updateButton() const { return update_; }
    AuthPlainPage* page() const { return page_; }
    AppDialog* successDialog() const { return dialog_; }

    std::optional<QString> _validateConfirmPassword(const QString& value) const;
    void _onSubmit();

private:
    void onState();
    void retranslate();
    QCoro::Task<> _showSuccessDialog();
    void _goToLogin();

    std::shared_ptr<AuthCubit> cubit_;
    AuthPlainPage* page_;
    AppLabel* title_;
    AppLabel* subtitle_;
    CustomTextField* password_;
    CustomTextField* confirm_;
    AppButton* update_;
    QPointer<AppDialog> dialog_;
};

}  // namespace auth
