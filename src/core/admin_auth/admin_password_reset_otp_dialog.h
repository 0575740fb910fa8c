#pragma once

#include "core/dialogs/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class AdminRecoveryAuthClient;
class AppButton;
class AppLabel;
class CustomTextField;
class QPushButton;

// Asks for the one-time code of the recovery e-mail sent to the address and checks it with
// the backend. True when the code was accepted, false when cancelled. The first form
// checks through the process-wide backend client.
QCoro::Task<bool> showAdminPasswordResetOtpDialog(QWidget* context, QString email);
QCoro::Task<bool> showAdminPasswordResetOtpDialog(QWidget* context, QString email,
                                                  std::shared_ptr<AdminRecoveryAuthClient> client);

class AdminPasswordResetOtpDialog : public AppDialog {
    Q_OBJECT
public:
    AdminPasswordResetOtpDialog(const QString& email, std::shared_ptr<AdminRecoveryAuthClient> client,
                                QWidget* parent = nullptr);

    void submit();
    bool isBusy() const { return busy_; }

    CustomTextField* codeField() const { return code_; }
    AppLabel* descriptionLabel() const { return description_; }
    AppLabel* errorLabel() const { return error_; }
    QPushButton* cancelButton() const { return cancel_; }
    AppButton* confirmButton() const { return confirm_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> verify(QString code);
    void setBusy(bool busy);

    QString email_;
    std::shared_ptr<AdminRecoveryAuthClient> client_;
    AppLabel* description_;
    CustomTextField* code_;
    AppLabel* error_;
    QPushButton* cancel_;
    AppButton* confirm_;
    bool busy_ = false;
};
