#pragma once

#include <QWidget>

#include <memory>

class AppButton;

namespace auth {

class AuthCubit;
class AuthHeader;
class AuthTextButton;

// Waits for the confirmation of a new account's address; can send the e-mail again.
class EmailVerificationScreen : public QWidget {
    Q_OBJECT
public:
    EmailVerificationScreen(std::shared_ptr<AuthCubit> cubit, QString email, QWidget* parent = nullptr);
    ~EmailVerificationScreen() override;

    const QString& email() const { return email_; }
    void setEmail(const QString& email);
    AppButton* resendButton() const { return resend_; }
    AuthTextButton* backButton() const { return back_; }

    void _onResend();
    // The sign-in screen as the only screen; the account state stays as it is.
    void _onBackToLogin();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onState();
    void retranslate();

    std::shared_ptr<AuthCubit> cubit_;
    QString email_;
    bool focused_ = false;
    AuthHeader* header_;
    AppButton* resend_;
    AuthTextButton* back_;
};

}  // namespace auth
