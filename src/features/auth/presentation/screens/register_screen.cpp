#include "features/auth/presentation/screens/register_screen.h"

#include "core/components/auth_layout.h"
#include "core/format/validators.h"
#include "core/localization/localization.h"
#include "core/navigation/app_navigator.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "features/auth/presentation/cubit/auth_cubit.h"
#include "features/auth/presentation/screens/auth_screen_texts.h"
#include "features/auth/presentation/screens/login_screen.h"
#include "features/auth/presentation/widgets/auth_form_parts.h"
#include "features/auth/presentation/widgets/auth_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace auth {

namespace {
// Below the form: enough for a floating message of two lines and the window's margin.
constexpr int kMessageRoom = 96;
}  // namespace

RegisterScreen::RegisterScreen(std::shared_ptr<AuthCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    setObjectName(QStringLiteral("RegisterScreen"));
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    header_ = new AuthHeader(trKey("auth.register"), trKey("auth.joinTodaySubtitle"), form);
    column->addWidget(header_);
    column->addSpacing(32);

    name_ = makeField({trKey("auth.fullNameLabel"),
                       {},
                       QStringLiteral("person_outline"),
                       false,
                       CustomTextField::KeyboardType::text,
                       [](const QString& value) { return Validators::validateRequired(value); }},
                      form);
    email_ = makeField({trKey("auth.email"),
                        {},
                        QStringLiteral("mail_outline"),
                        false,
                        CustomTextField::KeyboardType::emailAddress,
                        &validateEmailField},
                       form);
    password_ = makeField({trKey("auth.password"),
                           {},
                           QStringLiteral("lock_outline"),
                           true,
                           CustomTextField::KeyboardType::text,
                           [](const QString& value) { return Validators::validatePassword(value); }},
                          form);
    confirm_ = makeField({trKey("auth.confirmPasswordLabel"),
                          {},
                          QStringLiteral("lock_outline"),
                          true,
                          CustomTextField::KeyboardType::text,
                          [this](const QString& value) { return _validateConfirmPassword(value); }},
                         form);
    for (CustomTextField* field : {name_, email_, password_, confirm_}) {
        column->addWidget(field);
        column->addSpacing(16);
        validateOnFocusLoss(field);
    }
    column->addSpacing(8);

    register_ = new PrimaryButton(
        trKey("auth.register"), [this] { _onRegisterPressed(); }, {}, form);
    register_->setObjectName(QStringLiteral("RegisterButton"));
    column->addWidget(register_);
    column->addSpacing(20);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    bottom->addStretch(1);
    haveAccount_ = new QLabel(trKey("auth.have_account"), form);
    styleMutedLabel(haveAccount_);
    bottom->addWidget(haveAccount_);
    login_ = new AuthTextButton(trKey("auth.login"), form);
    bottom->addWidget(login_);
    bottom->addStretch(1);
    column->addLayout(bottom);
    // Room below the form, so that it can scroll clear of a floating message.
    column->addSpacing(kMessageRoom);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout_ = new AuthLayout(form, this);
    layout->addWidget(layout_);

    connect(login_, &QPushButton::clicked, this,
            [cubit = cubit_] { rootNavigatorKey().replaceTop(new LoginScreen(cubit)); });
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { onState(); });
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { retranslate(); });
    register_->setLoading(holds<AuthLoading>(cubit_->state()));
}

RegisterScreen::~RegisterScreen() = default;

std::optional<QString> RegisterScreen::_validateConfirmPassword(const QString& value) const {
    if (auto message = Validators::validatePassword(value)) return message;
    if (value != password_->text()) return trKey("auth.passwordsDoNotMatch");
    return std::nullopt;
}

void RegisterScreen::_onRegisterPressed() {
    if (!register_->hasAction()) return;
    if (!validateAll({name_, email_, password_, confirm_})) return;
    cubit_->signUp(email_->text().trimmed(), password_->text(), name_->text().trimmed());
}

void RegisterScreen::onState() {
    const AuthState& state = cubit_->state();
    register_->setLoading(holds<AuthLoading>(state));
    if (!isVisible()) return;
    if (const auto* error = std::get_if<AuthError>(&state)) {
        AppSnackBar::showError(this, authErrorText(*error), kMessageDurationMs);
        if (error->retryAfter) holdButton(register_, *error->retryAfter, [this] { _onRegisterPressed(); });
        keepSignInClearOfMessage();
    }
}

void RegisterScreen::keepSignInClearOfMessage() {
    QWidget* message = AppSnackBar::current(this);
    QWidget* host = AppSnackBar::hostWindow(this);
    auto* scroll = layout_->frame() ? layout_->frame()->findChild<QScrollArea*>() : nullptr;
    if (!message || !host || !scroll) return;
    // The message's top edge, with a little air, in the scroll view's coordinates.
    const int clearAbove = scroll->viewport()->mapFrom(host, message->mapTo(host, QPoint(0, 0))).y() - 12;
    const int linkBottom = login_->mapTo(scroll->viewport(), QPoint(0, login_->height())).y();
    if (linkBottom <= clearAbove) return;
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setValue(bar->value() + linkBottom - clearAbove);
}

void RegisterScreen::retranslate() {
    header_->setTexts(trKey("auth.register"), trKey("auth.joinTodaySubtitle"));
    name_->setLabel(trKey("auth.fullNameLabel"));
    email_->setLabel(trKey("auth.email"));
    password_->setLabel(trKey("auth.password"));
    confirm_->setLabel(trKey("auth.confirmPasswordLabel"));
    register_->setLabel(trKey("auth.register"));
    haveAccount_->setText(trKey("auth.have_account"));
    login_->setText(trKey("auth.login"));
}

}  // namespace auth
