#pragma once

#include "core/dialogs/app_dialog.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class AdminAuthCubit;
class AdminRecoveryAuthClient;
class AdminSessionUnlockNotifier;
class AppButton;
class AppInputField;
class AppLabel;
class QPushButton;

// Asks for the administrator password before a guarded action. True when the right
// password was entered (or a recovery set a new one); a success unlocks the session until
// the lock returns (the Lock button or the idle timeout). While the session is unlocked it
// answers true without asking. While no password is stored yet, it asks for a new one
// instead and answers true once that is stored.
QCoro::Task<bool> showAdminPasswordDialog(QWidget* parent);
// For actions that cannot be undone: asks even while the session is unlocked, and the
// dialog says so. A success unlocks the session as above.
QCoro::Task<bool> showAdminPasswordDialogEveryTime(QWidget* parent);
// The question asked every time, but the session stays as it is.
QCoro::Task<bool> requireAdminVerification(QWidget* parent);

class AdminPasswordDialog : public AppDialog {
    Q_OBJECT
public:
    using RecoveryClientFactory = std::function<std::shared_ptr<AdminRecoveryAuthClient>()>;

    // unlockOnSuccess: whether a right answer unlocks the session.
    AdminPasswordDialog(bool unlockOnSuccess, std::shared_ptr<AdminAuthCubit> cubit,
                        std::shared_ptr<AdminSessionUnlockNotifier> notifier, RecoveryClientFactory recoveryClient,
                        QWidget* parent = nullptr);

    // Checks the typed text; nothing happens while it is empty or a check runs.
    void submit();
    // The e-mail recovery; nothing happens without a signed-in account.
    void startRecovery();
    bool isBusy() const { return busy_; }

    AppInputField* passwordField() const { return field_; }
    AppLabel* errorLabel() const { return error_; }
    // The line under the title saying that this action always asks; hidden unless set.
    void setNote(const QString& text);
    AppLabel* noteLabel() const { return note_; }
    QPushButton* forgotButton() const { return forgot_; }
    QPushButton* cancelButton() const { return cancel_; }
    AppButton* confirmButton() const { return confirm_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> check(QString password);
    QCoro::Task<> recover();
    void finish(bool granted);
    void setBusy(bool busy);
    void setError(const QString& text);
    bool isShown() const { return isVisible() && !closing_; }

    bool unlockOnSuccess_;
    std::shared_ptr<AdminAuthCubit> cubit_;
    std::shared_ptr<AdminSessionUnlockNotifier> notifier_;
    RecoveryClientFactory recoveryClient_;
    QWidget* noteBox_;
    AppLabel* note_;
    AppInputField* field_;
    AppLabel* error_;
    QPushButton* forgot_;
    QPushButton* cancel_;
    AppButton* confirm_;
    bool busy_ = false;
    bool closing_ = false;
};
