#include "features/auth/presentation/screens/email_verification_screen.h"

#include "core/components/auth_layout.h"
#include "core/localization/localization.h"
#include "core/navigation/app_navigator.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "features/auth/presentation/cubit/auth_cubit.h"
#include "features/auth/presentation/screens/auth_screen_texts.h"
#include "features/auth/presentation/screens/login_screen.h"
#include "features/auth/presentation/widgets/auth_form_parts.h"
#include "features/auth/presentation/widgets/auth_header.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace auth {

namespace {

QString subtitleFor(const QString& email) {
    return trKey("auth.verifyEmailSubtitle", {{QStringLiteral("email"), email}});
}

}  // namespace

EmailVerificationScreen::EmailVerificationScreen(std::shared_ptr<AuthCubit> cubit, QString email, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)), email_(std::move(email)) {
    setObjectName(QStringLiteral("EmailVerificationScreen"));
    setFocusPolicy(Qt::StrongFocus);
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new AuthHeader(trKey("auth.verifyEmailTitle"), subtitleFor(email_), form);
    column->addWidget(header_);
    column->addSpacing(32);
    resend_ = new PrimaryButton(
        trKey("auth.resendVerificationEmail"), [this] { _onResend(); }, {}, form);
    resend_->setObjectName(QStringLiteral("ResendButton"));
    column->addWidget(resend_);
    column->addSpacing(12);
    back_ = new AuthTextButton(trKey("auth.backToLogin"), form);
    column->addWidget(back_, 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthLayout(form, this));

    connect(back_, &QPushButton::clicked, this, [this] { _onBackToLogin(); });
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { onState(); });
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { retranslate(); });
    resend_->setLoading(holds<AuthLoading>(cubit_->state()));
}

EmailVerificationScreen::~EmailVerificationScreen() = default;

void EmailVerificationScreen::setEmail(const QString& email) {
    email_ = email;
    retranslate();
}

void EmailVerificationScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (focused_) return;
    focused_ = true;
    setFocus(Qt::OtherFocusReason);
}

void EmailVerificationScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        _onBackToLogin();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EmailVerificationScreen::_onResend() {
    if (!resend_->hasAction()) return;
    cubit_->resendVerification(email_);
}

void EmailVerificationScreen::_onBackToLogin() { rootNavigatorKey().replaceAll(new LoginScreen(cubit_)); }

void EmailVerificationScreen::onState() {
    const AuthState& state = cubit_->state();
    resend_->setLoading(holds<AuthLoading>(state));
    if (!isVisible()) return;
    if (const auto* error = std::get_if<AuthError>(&state)) {
        AppSnackBar::showError(this, authErrorText(*error), kMessageDurationMs);
        if (error->retryAfter) holdButton(resend_, *error->retryAfter, [this] { _onResend(); });
    } else if (const auto* pending = std::get_if<EmailVerificationRequired>(&state)) {
        AppSnackBar::showSuccess(this, trKey("auth.verificationEmailSent", {{QStringLiteral("email"), pending->email}}),
                                 kMessageDurationMs);
    }
}

void EmailVerificationScreen::retranslate() {
    header_->setTexts(trKey("auth.verifyEmailTitle"), subtitleFor(email_));
    resend_->setLabel(trKey("auth.resendVerificationEmail"));
    back_->setText(trKey("auth.backToLogin"));
}

}  // namespace auth
