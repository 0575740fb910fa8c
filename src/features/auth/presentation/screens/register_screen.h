#pragma once

#include <QWidget>

#include <memory>
#include <optional>

class AppButton;
class AuthLayout;
class CustomTextField;
class QLabel;

namespace auth {

class AuthCubit;
class AuthHeader;
class AuthTextButton;

// A new account: name, e-mail, password and its confirmation. A success leads (through the
// deep-link listener) to the verification screen.
class RegisterScreen : public QWidget {
    Q_OBJECT
public:
    explicit RegisterScreen(std::shared_ptr<AuthCubit> cubit, QWidget* parent = nullptr);
    ~RegisterScreen() override;

    CustomTextField* nameField() const { return name_; }
    CustomTextField* emailField() const { return email_; }
    CustomTextField* passwordField() const { return password_; }
    CustomTextField* confirmField() const { return confirm_; }
    AppButton* registerButton() const { return register_; }
    AuthTextButton* loginButton() const { return login_; }

    std::optional<QString> _validateConfirmPassword(const QString& value) const;
    void _onRegisterPressed();

private:
    void onState();
    void retranslate();
    // Scrolls the form so that the way to the sign-in screen stays above the floating message.
    void keepSignInClearOfMessage();

    std::shared_ptr<AuthCubit> cubit_;
    AuthHeader* header_;
    CustomTextField* name_;
    CustomTextField* email_;
    CustomTextField* password_;
    CustomTextField* confirm_;
    AppButton* register_;
    QLabel* haveAccount_;
    AuthTextButton* login_;
    AuthLayout* layout_;
};

}  // namespace auth
