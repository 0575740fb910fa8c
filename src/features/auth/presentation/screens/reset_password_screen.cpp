#include "features/auth/presentation/screens/reset_password_screen.h"

#include "core/dialogs/dialog_utils.h"
#include "core/format/validators.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/navigation/app_navigator.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/screen_scale.h"
#include "features/auth/presentation/cubit/auth_cubit.h"
#include "features/auth/presentation/dialogs/auth_message_dialog.h"
#include "features/auth/presentation/screens/auth_screen_texts.h"
#include "features/auth/presentation/screens/login_screen.h"
#include "features/auth/presentation/widgets/auth_form_parts.h"

#include <QVBoxLayout>

namespace auth {

ResetPasswordScreen::ResetPasswordScreen(std::shared_ptr<AuthCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    setObjectName(QStringLiteral("ResetPasswordScreen"));
    DebugLogger::log(QStringLiteral("ResetPasswordScreen init"));
    page_ = new AuthPlainPage({}, this);
    QVBoxLayout* column = page_->column();

    const int iconSize = qRound(ScreenScale::instance().w(80));
    column->addWidget(new MaterialIconView(QStringLiteral("password"), qBound(56, iconSize, 96),
                                           ThemeColor(&AppThemeColors::primary), page_),
                      0, Qt::AlignHCenter);
    column->addSpacing(24);
    title_ = new AppLabel(trKey("auth.setNewPasswordTitle"), AppTextStyles::largeTitle().withSize(26).withWeight(700),
                          page_);
    title_->setColor(&AppThemeColors::onSurface);
    title_->setAlignment(Qt::AlignHCenter);
    title_->setMaxLines(2);
    column->addWidget(title_);
    column->addSpacing(12);
    subtitle_ = new AppLabel(trKey("auth.setNewPasswordSubtitle"), AppTextStyles::body(), page_);
    subtitle_->setColor(&AppThemeColors::onSurfaceVariant);
    subtitle_->setAlignment(Qt::AlignHCenter);
    subtitle_->setMaxLines(0);
    column->addWidget(subtitle_);
    column->addSpacing(32);
    password_ = makeField(
        {trKey("auth.newPasswordLabel"), kPasswordHint, QStringLiteral("lock_outline"), true,
         CustomTextField::KeyboardType::text, [](const QString& value) { return Validators::validatePassword(value); }},
        page_);
    column->addWidget(password_);
    column->addSpacing(16);
    confirm_ = makeField(
        {trKey("auth.confirmNewPasswordLabel"), kPasswordHint, QStringLiteral("lock_outline"), true,
         CustomTextField::KeyboardType::text, [this](const QString& value) { return _validateConfirmPassword(value); }},
        page_);
    column->addWidget(confirm_);
    column->addSpacing(24);
    update_ = new PrimaryButton(
        trKey("auth.updatePasswordButton"), [this] { _onSubmit(); }, {}, page_);
    update_->setObjectName(QStringLiteral("UpdatePasswordButton"));
    column->addWidget(update_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);

    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { onState(); });
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { retranslate(); });
    update_->setLoading(holds<AuthLoading>(cubit_->state()));
}

ResetPasswordScreen::~ResetPasswordScreen() = default;

std::optional<QString> ResetPasswordScreen::_validateConfirmPassword(const QString& value) const {
    if (auto message = Validators::validatePassword(value)) return message;
    if (value != password_->text()) return trKey("auth.passwordsDoNotMatch");
    return std::nullopt;
}

void ResetPasswordScreen::_onSubmit() {
    if (!update_->hasAction()) return;
    if (!validateAll({password_, confirm_})) return;
    cubit_->updatePassword(password_->text());
}

void ResetPasswordScreen::onState() {
    const AuthState& state = cubit_->state();
    update_->setLoading(holds<AuthLoading>(state));
    if (!isVisible()) return;
    if (const auto* error = std::get_if<AuthError>(&state)) {
        AppSnackBar::showError(this, authErrorText(*error), kMessageDurationMs);
        if (error->retryAfter) holdButton(update_, *error->retryAfter, [this] { _onSubmit(); });
    } else if (holds<PasswordUpdated>(state)) {
        _showSuccessDialog();
    }
}

QCoro::Task<> ResetPasswordScreen::_showSuccessDialog() {
    if (dialog_) co_return;
    QPointer<ResetPasswordScreen> self(this);
    auto* dialog = new AuthMessageDialog(QStringLiteral("check_circle"), trKey("auth.passwordUpdatedTitle"),
                                         trKey("auth.passwordUpdatedMessage"), trKey("auth.backToLogin"), this);
    dialog->setBarrierDismissible(false);
    dialog->setOnEscape([dialog] { dialog->accept(); });
    dialog_ = dialog;
    auto closed = awaitDialog(dialog);
    const int code = co_await std::move(closed);
    if (!self || code != QDialog::Accepted) co_return;
    self->_goToLogin();
}

void ResetPasswordScreen::_goToLogin() {
    if (dialog_) dialog_->accept();
    // The recovery session stays: setting the password does not sign out.
    rootNavigatorKey().replaceAll(new LoginScreen(cubit_));
}

void ResetPasswordScreen::retranslate() {
    title_->setText(trKey("auth.setNewPasswordTitle"));
    subtitle_->setText(trKey("auth.setNewPasswordSubtitle"));
    password_->setLabel(trKey("auth.newPasswordLabel"));
    confirm_->setLabel(trKey("auth.confirmNewPasswordLabel"));
    update_->setLabel(trKey("auth.updatePasswordButton"));
}

}  // namespace auth
