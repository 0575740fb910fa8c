#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class AppButton;
class CustomTextField;
class QLabel;

namespace auth {

class AuthCubit;
class AuthHeader;
class AuthTextButton;

// Sign-in with e-mail and password. Where a success leads is decided by the deep-link
// listener; this screen only shows the outcome and moves to its neighbours.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(std::shared_ptr<AuthCubit> cubit, QWidget* parent = nullptr);
    ~LoginScreen() override;

    CustomTextField* emailField() const { return email_; }
    CustomTextField* passwordField() const { return password_; }
    AppButton* loginButton() const { return login_; }
    AuthTextButton* forgotButton() const { return forgot_; }
    AuthTextButton* registerButton() const { return register_; }
    // "Skip for now": shown once offered, for a shop already used without an account.
    AuthTextButton* skipButton() const { return skip_; }

    // Offers the way into the shop without signing in; `skip` opens it.
    void offerSkip(std::function<void()> skip);

    void _onLoginPressed();

private:
    void onState();
    void retranslate();

    std::shared_ptr<AuthCubit> cubit_;
    AuthHeader* header_;
    CustomTextField* email_;
    CustomTextField* password_;
    AuthTextButton* forgot_;
    AppButton* login_;
    QLabel* noAccount_;
    AuthTextButton* register_;
    AuthTextButton* skip_;
    std::function<void()> onSkip_;
};

}  // namespace auth
