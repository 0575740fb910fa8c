#pragma once

#include "core/dialogs/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class AppButton;

class AppLabel;
class CustomTextField;

namespace auth {

class AuthCubit;
class AuthPlainPage;

// Asks for a password-reset e-mail. Pushed over the sign-in screen, which it returns to.
class ForgotPasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ForgotPasswordScreen(std::shared_ptr<AuthCubit> cubit, QWidget* parent = nullptr);
    ~ForgotPasswordScreen() override;

    CustomTextField* emailField() const { return email_; }
    AppButton* resetButton() const { return reset_; }
    AuthPlainPage* page() const { return page_; }
    // The success dialog while it is open.
    AppDialog* successDialog() const { return dialog_; }

    void _onResetPressed();

private:
    void onState();
    void retranslate();
    QCoro::Task<> _showSuccessDialog(QString email);

    std::shared_ptr<AuthCubit> cubit_;
    AuthPlainPage* page_;
    AppLabel* title_;
    AppLabel* subtitle_;
    CustomTextField* email_;
    AppButton* reset_;
    QPointer<AppDialog> dialog_;
};

}  // namespace auth
