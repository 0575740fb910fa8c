#include "core/admin_auth/admin_password_reset_otp_dialog.h"

#include "core/admin_auth/admin_dialog_parts.h"
#include "core/admin_auth/admin_recovery_auth_client.h"
#include "core/admin_auth/backend_recovery_auth_client.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/networking/backend_errors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/custom_text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

AdminPasswordResetOtpDialog::AdminPasswordResetOtpDialog(const QString& email,
                                                         std::shared_ptr<AdminRecoveryAuthClient> client,
                                                         QWidget* parent)
    : AppDialog(parent), email_(email), client_(std::move(client)) {
    setBarrierDismissible(false);
    QVBoxLayout* column = AdminDialogParts::frame(this, trKey("adminAuth.enterCodeTitle"), nullptr);

    description_ = new AppLabel(trKey("adminAuth.enterCodeDescription", {{QStringLiteral("email"), email}}),
                                AppTextStyles::body(), card());
    description_->setColor(&AppThemeColors::onSurfaceMuted);
    description_->setMaxLines(0);
    column->addWidget(description_);
    column->addSpacing(12);

    CustomTextField::Options options;
    options.keyboardType = CustomTextField::KeyboardType::number;
    options.maxLines = 1;
    options.validator = [](const QString& value) -> std::optional<QString> {
        if (value.trimmed().isEmpty()) return trKey("errors.required_field");
        return std::nullopt;
    };
    code_ = new CustomTextField(trKey("adminAuth.codeLabel"), options, card());
    column->addWidget(code_);

    column->addSpacing(8);
    error_ = AdminDialogParts::errorLabel(card());
    column->addWidget(error_);

    const auto actions =
        AdminDialogParts::addCancelAndPrimary(column, card(), trKey("adminAuth.confirm"), [this] { submit(); });
    cancel_ = actions.cancel;
    confirm_ = actions.primary;

    connect(cancel_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(code_->field()->lineEdit(), &QLineEdit::returnPressed, this, [this] { submit(); });
}

void AdminPasswordResetOtpDialog::showEvent(QShowEvent* event) {
    AppDialog::showEvent(event);
    QPointer<AdminPasswordResetOtpDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->code_->field()->lineEdit()->setFocus(Qt::OtherFocusReason);
    });
}

void AdminPasswordResetOtpDialog::setBusy(bool busy) {
    busy_ = busy;
    code_->setEnabled(!busy);
    cancel_->setEnabled(!busy);
    confirm_->setLoading(busy);
}

void AdminPasswordResetOtpDialog::submit() {
    if (busy_ || !code_->validate()) return;
    setBusy(true);
    AdminDialogParts::setError(error_, QString());
    verify(code_->text().trimmed());
}

QCoro::Task<> AdminPasswordResetOtpDialog::verify(QString code) {
    QPointer<AdminPasswordResetOtpDialog> self(this);
    const auto client = client_;
    const QString email = email_;
    QString failure;
    try {
        if (!client) throw std::runtime_error("The hosted backend is not set up.");
        auto check = client->verifyRecoveryCode(email, std::move(code));
        co_await std::move(check);
    } catch (const AuthError&) {
        failure = QStringLiteral("adminAuth.invalidCode");
    } catch (const std::exception&) {
        failure = QStringLiteral("adminAuth.updateFailed");
    }
    if (!self || !self->isVisible()) co_return;
    if (failure.isEmpty()) {
        self->done(QDialog::Accepted);
        co_return;
    }
    self->setBusy(false);
    AdminDialogParts::setError(self->error_, trKey(failure));
}

void AdminPasswordResetOtpDialog::done(int result) {
    code_->setText(QString());
    AppDialog::done(result);
}

QCoro::Task<bool> showAdminPasswordResetOtpDialog(QWidget* context, QString email) {
    auto opened =
        showAdminPasswordResetOtpDialog(context, std::move(email), BackendRecoveryAuthClient::fromProcessClient());
    const bool accepted = co_await std::move(opened);
    co_return accepted;
}

QCoro::Task<bool> showAdminPasswordResetOtpDialog(QWidget* context, QString email,
                                                  std::shared_ptr<AdminRecoveryAuthClient> client) {
    auto* dialog = new AdminPasswordResetOtpDialog(email, std::move(client), context);
    auto closed = awaitDialog(dialog);
    const int code = co_await std::move(closed);
    co_return code == QDialog::Accepted;
}
