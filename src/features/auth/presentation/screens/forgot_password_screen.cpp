#include "features/auth/presentation/screens/forgot_password_screen.h"

#include "core/dialogs/dialog_utils.h"
#include "core/format/validators.h"
#include "core/localization/localization.h"
#include "core/navigation/app_navigator.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/screen_scale.h"
#include "features/auth/presentation/cubit/auth_cubit.h"
#include "features/auth/presentation/dialogs/auth_message_dialog.h"
#include "features/auth/presentation/screens/auth_screen_texts.h"
#include "features/auth/presentation/widgets/auth_form_parts.h"

#include <QVBoxLayout>

namespace auth {

ForgotPasswordScreen::ForgotPasswordScreen(std::shared_ptr<AuthCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    setObjectName(QStringLiteral("ForgotPasswordScreen"));
    page_ = new AuthPlainPage(
        [this] {
            if (rootNavigatorKey().currentPage() == this) rootNavigatorKey().pop();
        },
        this);
    QVBoxLayout* column = page_->column();

    const int iconSize = qRound(ScreenScale::instance().w(80));
    column->addWidget(new MaterialIconView(QStringLiteral("lock_reset"), qBound(56, iconSize, 96),
                                           ThemeColor(&AppThemeColors::primary), page_),
                      0, Qt::AlignHCenter);
    column->addSpacing(24);
    title_ =
        new AppLabel(trKey("auth.forgot_password"), AppTextStyles::largeTitle().withSize(26).withWeight(700), page_);
    title_->setColor(&AppThemeColors::onSurface);
    title_->setAlignment(Qt::AlignHCenter);
    title_->setMaxLines(2);
    column->addWidget(title_);
    column->addSpacing(12);
    subtitle_ = new AppLabel(trKey("auth.forgotPasswordSubtitle"), AppTextStyles::body(), page_);
    subtitle_->setColor(&AppThemeColors::onSurfaceVariant);
    subtitle_->setAlignment(Qt::AlignHCenter);
    subtitle_->setMaxLines(0);
    column->addWidget(subtitle_);
    column->addSpacing(32);
    email_ = makeField({trKey("auth.email"), trKey("auth.emailHint"), QStringLiteral("mail_outline"), false,
                        CustomTextField::KeyboardType::emailAddress, &validateEmailField},
                       page_);
    column->addWidget(email_);
    column->addSpacing(24);
    reset_ = new PrimaryButton(
        trKey("auth.resetPasswordButton"), [this] { _onResetPressed(); }, {}, page_);
    reset_->setObjectName(QStringLiteral("ResetPasswordButton"));
    column->addWidget(reset_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);

    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { onState(); });
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { retranslate(); });
    reset_->setLoading(holds<AuthLoading>(cubit_->state()));
}

ForgotPasswordScreen::~ForgotPasswordScreen() = default;

void ForgotPasswordScreen::_onResetPressed() {
    if (!reset_->hasAction()) return;
    if (!email_->validate()) return;
    cubit_->forgotPassword(email_->text().trimmed());
}

void ForgotPasswordScreen::onState() {
    const AuthState& state = cubit_->state();
    reset_->setLoading(holds<AuthLoading>(state));
    if (!isVisible()) return;
    if (const auto* error = std::get_if<AuthError>(&state)) {
        AppSnackBar::showError(this, authErrorText(*error), kMessageDurationMs);
        if (error->retryAfter) holdButton(reset_, *error->retryAfter, [this] { _onResetPressed(); });
    } else if (const auto* sent = std::get_if<ForgotPasswordSent>(&state)) {
        _showSuccessDialog(sent->email);
    }
}

QCoro::Task<> ForgotPasswordScreen::_showSuccessDialog(QString email) {
    if (dialog_) co_return;
    QPointer<ForgotPasswordScreen> self(this);
    auto* dialog =
        new AuthMessageDialog(QStringLiteral("mark_email_read"), trKey("auth.checkYourEmailTitle"),
                              trKey("auth.passwordResetInstructionsSent", {{QStringLiteral("email"), email}}),
                              trKey("auth.backToLogin"), this);
    dialog_ = dialog;
    auto closed = awaitDialog(dialog);
    const int code = co_await std::move(closed);
    // Only the button leaves the screen; Escape or a click outside stays here to send again.
    if (!self || code != QDialog::Accepted) co_return;
    if (rootNavigatorKey().currentPage() == self.data()) rootNavigatorKey().pop();
}

void ForgotPasswordScreen::retranslate() {
    title_->setText(trKey("auth.forgot_password"));
    subtitle_->setText(trKey("auth.forgotPasswordSubtitle"));
    email_->setLabel(trKey("auth.email"));
    email_->field()->setHint(trKey("auth.emailHint"));
    reset_->setLabel(trKey("auth.resetPasswordButton"));
}

}  // namespace auth
