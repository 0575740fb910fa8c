#include "features/auth/presentation/screens/login_screen.h"

#include "core/components/auth_layout.h"
#include "core/format/validators.h"
#include "core/localization/localization.h"
#include "core/navigation/app_navigator.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_snack_bar.h"
#include "features/auth/presentation/cubit/auth_cubit.h"
#include "features/auth/presentation/screens/auth_screen_texts.h"
#include "features/auth/presentation/screens/forgot_password_screen.h"
#include "features/auth/presentation/screens/register_screen.h"
#include "features/auth/presentation/widgets/auth_form_parts.h"
#include "features/auth/presentation/widgets/auth_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace auth {

LoginScreen::LoginScreen(std::shared_ptr<AuthCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    setObjectName(QStringLiteral("LoginScreen"));
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new AuthHeader(trKey("auth.login"), trKey("auth.welcomeBackSubtitle"), form);
    column->addWidget(header_);
    column->addSpacing(32);

    email_ = makeField({trKey("auth.email"), trKey("auth.emailHint"), QStringLiteral("mail_outline"), false,
                        CustomTextField::KeyboardType::emailAddress, &validateEmailField},
                       form);
    email_->setObjectName(QStringLiteral("LoginEmail"));
    column->addWidget(email_);
    column->addSpacing(16);
    password_ = makeField(
        {trKey("auth.password"), kPasswordHint, QStringLiteral("lock_outline"), true,
         CustomTextField::KeyboardType::text, [](const QString& value) { return Validators::validatePassword(value); }},
        form);
    password_->setObjectName(QStringLiteral("LoginPassword"));
    column->addWidget(password_);
    column->addSpacing(4);

    forgot_ = new AuthTextButton(trKey("auth.forgot_password"), form);
    // On the right in both reading directions.
    column->addWidget(forgot_, 0, Qt::AlignRight | Qt::AlignAbsolute);
    column->addSpacing(20);

    login_ = new PrimaryButton(
        trKey("auth.login"), [this] { _onLoginPressed(); }, {}, form);
    login_->setObjectName(QStringLiteral("LoginButton"));
    column->addWidget(login_);
    column->addSpacing(20);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addStretch(1);
    noAccount_ = new QLabel(trKey("auth.no_account"), form);
    styleMutedLabel(noAccount_);
    bottom->addWidget(noAccount_);
    register_ = new AuthTextButton(trKey("auth.register"), form);
    bottom->addWidget(register_);
    bottom->addStretch(1);
    column->addLayout(bottom);
    skip_ = new AuthTextButton(trKey("auth.skipForNow"), form);
    skip_->setObjectName(QStringLiteral("LoginSkip"));
    skip_->hide();
    column->addSpacing(8);
    column->addWidget(skip_, 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthLayout(form, this));

    validateOnFocusLoss(email_);
    validateOnFocusLoss(password_);
    // Enter in either field signs in, also while a sign-in runs.
    for (CustomTextField* field : {email_, password_})
        if (QLineEdit* line = field->field()->lineEdit())
            connect(line, &QLineEdit::returnPressed, this, [this] { _onLoginPressed(); });

    connect(forgot_, &QPushButton::clicked, this, [cubit = cubit_] {
        auto shown = rootNavigatorKey().push(new ForgotPasswordScreen(cubit));
        Q_UNUSED(shown);
    });
    connect(register_, &QPushButton::clicked, this,
            [cubit = cubit_] { rootNavigatorKey().replaceTop(new RegisterScreen(cubit)); });
    connect(skip_, &QPushButton::clicked, this, [this] {
        if (onSkip_) onSkip_();
    });
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { onState(); });
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { retranslate(); });
    login_->setLoading(holds<AuthLoading>(cubit_->state()));
}

LoginScreen::~LoginScreen() = default;

void LoginScreen::offerSkip(std::function<void()> skip) {
    onSkip_ = std::move(skip);
    skip_->setVisible(bool(onSkip_));
}

void LoginScreen::_onLoginPressed() {
    // Held while the service asks to wait; Enter in a field reaches here too.
    if (!login_->hasAction()) return;
    if (!validateAll({email_, password_})) return;
    cubit_->signIn(email_->text().trimmed(), password_->text());
}

void LoginScreen::onState() {
    const AuthState& state = cubit_->state();
    login_->setLoading(holds<AuthLoading>(state));
    // A screen covered by another (the forgotten-password screen) leaves the messages to it.
    if (!isVisible()) return;
    if (const auto* signedIn = std::get_if<Authenticated>(&state)) {
        AppSnackBar::showSuccess(this, signedIn->user.email + QLatin1Char(' ') + trKey("auth.loginSuccessfully"),
                                 kMessageDurationMs);
    } else if (const auto* error = std::get_if<AuthError>(&state)) {
        AppSnackBar::showError(this, authErrorText(*error), kMessageDurationMs);
        if (error->retryAfter) holdButton(login_, *error->retryAfter, [this] { _onLoginPressed(); });
    }
}

void LoginScreen::retranslate() {
    header_->setTexts(trKey("auth.login"), trKey("auth.welcomeBackSubtitle"));
    email_->setLabel(trKey("auth.email"));
    email_->field()->setHint(trKey("auth.emailHint"));
    password_->setLabel(trKey("auth.password"));
    forgot_->setText(trKey("auth.forgot_password"));
    login_->setLabel(trKey("auth.login"));
    noAccount_->setText(trKey("auth.no_account"));
    register_->setText(trKey("auth.register"));
    skip_->setText(trKey("auth.skipForNow"));
}

}  // namespace auth
