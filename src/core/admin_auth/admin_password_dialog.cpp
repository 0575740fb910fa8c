#include "core/admin_auth/admin_password_dialog.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_dialog_parts.h"
#include "core/admin_auth/admin_new_password_dialog.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_reset_otp_dialog.h"
#include "core/admin_auth/admin_recovery_in_progress.h"
#include "core/admin_auth/admin_verification_service.h"
#include "core/admin_auth/backend_recovery_auth_client.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {

// No password is stored yet: the first one is chosen here, so guarded actions are never
// out of reach on a computer without a signed-in account.
QCoro::Task<bool> setFirstPassword(QWidget* parent, bool unlockOnSuccess) {
    QPointer<QWidget> context(parent);
    auto asked = showAdminNewPasswordDialog(parent, trKey("adminAuth.setNewTitle"));
    const std::optional<QString> password = co_await std::move(asked);
    if (!password) co_return false;
    const auto cubit = serviceLocator().get<AdminAuthCubit>();
    try {
        auto change = cubit->changePassword(*password);
        co_await std::move(change);
    } catch (const std::exception&) {
        // logged by the cubit
        if (context) AppSnackBar::showError(context, trKey("adminAuth.updateFailed"));
        co_return false;
    }
    if (unlockOnSuccess) serviceLocator().get<AdminSessionUnlockNotifier>()->unlock();
    co_return true;
}

enum class Ask { unlessUnlocked, everyTime, everyTimeSayingSo };

QCoro::Task<bool> askForPassword(QWidget* parent, bool unlockOnSuccess, Ask ask) {
    QPointer<QWidget> context(parent);
    const auto notifier = serviceLocator().isRegistered<AdminSessionUnlockNotifier>()
                              ? serviceLocator().get<AdminSessionUnlockNotifier>()
                              : nullptr;
    if (ask == Ask::unlessUnlocked && notifier && notifier->unlocked()) co_return true;
    const auto source = serviceLocator().get<AdminPasswordLocalSource>();
    std::optional<bool> isSet;
    try {
        auto probe = source->hasPasswordSet();
        isSet = co_await std::move(probe);
    } catch (const std::exception& e) {
        // The dialog below reports the unreadable store when the password is checked; an
        // unreadable store never counts as "no password set".
        DebugLogger::log(QStringLiteral("AdminPasswordDialog: reading the password store failed: ") +
                         QString::fromUtf8(e.what()));
    }
    if (!context) co_return false;
    if (isSet == false) {
        auto first = setFirstPassword(context, unlockOnSuccess);
        const bool stored = co_await std::move(first);
        co_return stored;
    }

    auto* dialog = new AdminPasswordDialog(unlockOnSuccess, serviceLocator().get<AdminAuthCubit>(), notifier,
                                           &BackendRecoveryAuthClient::fromProcessClient, context);
    if (ask == Ask::everyTimeSayingSo) dialog->setNote(trKey("adminAuth.alwaysAsks"));
    auto closed = awaitDialog(dialog);
    const int code = co_await std::move(closed);
    co_return code == QDialog::Accepted;
}

}  // namespace

QCoro::Task<bool> showAdminPasswordDialog(QWidget* parent) {
    auto asked = askForPassword(parent, true, Ask::unlessUnlocked);
    const bool granted = co_await std::move(asked);
    co_return granted;
}

QCoro::Task<bool> showAdminPasswordDialogEveryTime(QWidget* parent) {
    auto asked = askForPassword(parent, true, Ask::everyTimeSayingSo);
    const bool granted = co_await std::move(asked);
    co_return granted;
}

QCoro::Task<bool> requireAdminVerification(QWidget* parent) {
    auto asked = askForPassword(parent, false, Ask::everyTime);
    const bool granted = co_await std::move(asked);
    co_return granted;
}

AdminPasswordDialog::AdminPasswordDialog(bool unlockOnSuccess, std::shared_ptr<AdminAuthCubit> cubit,
                                         std::shared_ptr<AdminSessionUnlockNotifier> notifier,
                                         RecoveryClientFactory recoveryClient, QWidget* parent)
    : AppDialog(parent),
      unlockOnSuccess_(unlockOnSuccess),
      cubit_(std::move(cubit)),
      notifier_(std::move(notifier)),
      recoveryClient_(std::move(recoveryClient)) {
    setBarrierDismissible(false);
    QVBoxLayout* column = AdminDialogParts::frame(this, trKey("adminAuth.passwordRequiredTitle"), nullptr);

    noteBox_ = new QWidget(card());
    auto* noteColumn = new QVBoxLayout(noteBox_);
    noteColumn->setContentsMargins(0, 0, 0, 12);
    note_ = new AppLabel(QString(), AppTextStyles::bodySmall(), noteBox_);
    note_->setColor(&AppThemeColors::onSurfaceVariant);
    note_->setMaxLines(0);
    noteColumn->addWidget(note_);
    noteBox_->hide();
    column->addWidget(noteBox_);

    field_ = new AppInputField(
        [this] {
            InputDecoration d = AppDecorations::inputField(this, trKey("adminAuth.enterPasswordHint"));
            return d;
        },
        1, card());
    field_->setObscureText(true);
    column->addWidget(field_);

    column->addSpacing(8);
    error_ = AdminDialogParts::errorLabel(card());
    column->addWidget(error_);

    forgot_ = AdminDialogParts::textButton(trKey("adminAuth.forgotPassword"), card());
    forgot_->hide();
    auto* forgotRow = new QHBoxLayout;
    forgotRow->setContentsMargins(0, 4, 0, 0);
    forgotRow->addWidget(forgot_);
    forgotRow->addStretch(1);
    column->addLayout(forgotRow);

    const auto actions =
        AdminDialogParts::addCancelAndPrimary(column, card(), trKey("adminAuth.confirm"), [this] { submit(); });
    cancel_ = actions.cancel;
    confirm_ = actions.primary;

    connect(cancel_, &QPushButton::clicked, this, [this] { finish(false); });
    connect(forgot_, &QPushButton::clicked, this, [this] { startRecovery(); });
    connect(field_->lineEdit(), &QLineEdit::returnPressed, this, [this] { submit(); });
}

void AdminPasswordDialog::showEvent(QShowEvent* event) {
    AppDialog::showEvent(event);
    QPointer<AdminPasswordDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->field_->lineEdit()->setFocus(Qt::OtherFocusReason);
    });
}

void AdminPasswordDialog::setNote(const QString& text) {
    note_->setText(text);
    noteBox_->setVisible(!text.isEmpty());
}

void AdminPasswordDialog::setBusy(bool busy) {
    busy_ = busy;
    field_->setEnabled(!busy);
    forgot_->setEnabled(!busy);
    cancel_->setEnabled(!busy);
    confirm_->setLoading(busy);
}

void AdminPasswordDialog::setError(const QString& text) { AdminDialogParts::setError(error_, text); }

void AdminPasswordDialog::submit() {
    // Typed exactly as is: blanks are part of the password.
    const QString password = field_->text();
    if (password.isEmpty() || busy_) return;
    setBusy(true);
    setError(QString());
    check(password);
}

QCoro::Task<> AdminPasswordDialog::check(QString password) {
    QPointer<AdminPasswordDialog> self(this);
    const auto cubit = cubit_;
    std::optional<bool> granted;
    try {
        auto verification = cubit->verify(std::move(password));
        granted = co_await std::move(verification);
    } catch (const std::exception& e) {
        DebugLogger::log(QStringLiteral("AdminPasswordDialog: the password could not be checked: ") +
                         QString::fromUtf8(e.what()));
    }
    if (!self) co_return;
    self->field_->setText(QString());
    if (!self->isShown()) co_return;
    if (granted == true) {
        self->finish(true);
        co_return;
    }
    self->setBusy(false);
    // An unreadable store is not a wrong password, but the account's recovery is still the
    // one way to a new password: nobody may choose one here.
    self->forgot_->show();
    if (!granted) {
        self->setError(trKey("adminAuth.updateFailed"));
        co_return;
    }
    self->setError(trKey("adminAuth.incorrectPassword"));
}

void AdminPasswordDialog::startRecovery() {
    if (busy_) return;
    recover();
}

QCoro::Task<> AdminPasswordDialog::recover() {
    QPointer<AdminPasswordDialog> self(this);
    const auto client = recoveryClient_ ? recoveryClient_() : nullptr;
    AdminVerificationService service(client);
    const std::optional<QString> email = service.currentUserEmail();
    if (!email) co_return;

    setBusy(true);
    setError(QString());
    try {
        auto sending = service.sendPasswordResetEmail();
        co_await std::move(sending);
    } catch (const std::exception& e) {
        DebugLogger::log(QStringLiteral("AdminPasswordDialog._startRecovery: sendPasswordResetEmail failed: ") +
                         QString::fromUtf8(e.what()));
        if (self && self->isShown()) {
            self->setBusy(false);
            self->setError(trKey("adminAuth.updateFailed"));
        }
        co_return;
    }
    if (!self || !self->isShown()) co_return;
    self->setBusy(false);

    // From the accepted code until the new password is stored, the account handling must
    // leave the screens alone (see AdminRecoveryInProgress).
    const AdminRecoveryInProgress::Guard recovering;
    auto codeStep = showAdminPasswordResetOtpDialog(self, *email, client);
    const bool accepted = co_await std::move(codeStep);
    if (!accepted || !self || !self->isShown()) co_return;

    auto passwordStep = showAdminNewPasswordDialog(self, trKey("adminAuth.setNewTitle"));
    const std::optional<QString> password = co_await std::move(passwordStep);
    if (!password || !self) co_return;

    const auto cubit = self->cubit_;
    try {
        auto change = cubit->changePassword(*password);
        co_await std::move(change);
    } catch (const std::exception&) {
        // logged by the cubit; the dialog stays open for another try
        if (self && self->isShown()) self->setError(trKey("adminAuth.updateFailed"));
        co_return;
    }
    if (self && self->isShown()) self->finish(true);
}

void AdminPasswordDialog::finish(bool granted) {
    if (granted && unlockOnSuccess_ && notifier_) notifier_->unlock();
    if (isShown()) done(granted ? QDialog::Accepted : QDialog::Rejected);
}

void AdminPasswordDialog::done(int result) {
    closing_ = true;
    // No typed password stays behind in the closed dialog.
    field_->setText(QString());
    AppDialog::done(result);
}
