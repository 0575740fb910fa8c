#include "features/auth/presentation/screens/auth_gate.h"

#include "core/admin_auth/admin_recovery_in_progress.h"
#include "core/logger/debug_logger.h"
#include "core/widgets/splash_screen.h"
#include "features/auth/presentation/cubit/auth_cubit.h"
#include "features/auth/presentation/screens/email_verification_screen.h"
#include "features/auth/presentation/screens/login_screen.h"

#include <QStackedLayout>

namespace auth {

AuthGate::AuthGate(std::shared_ptr<AuthCubit> cubit, bool isFirstRun, SignedInRoad signedInRoad, QWidget* parent)
    : QWidget(parent),
      cubit_(std::move(cubit)),
      isFirstRun_(isFirstRun),
      signedInRoad_(std::move(signedInRoad)),
      stack_(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("AuthGate"));
    DebugLogger::log(QStringLiteral("AuthGate init"));
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { build(); });
    build();
    if (holds<AuthInitial>(cubit_->state())) {
        DebugLogger::log(QStringLiteral("Calling checkSession()"));
        cubit_->checkSession();
    } else {
        DebugLogger::log(QStringLiteral("Skipping checkSession() - state already: ") + stateName(cubit_->state()));
    }
}

AuthGate::~AuthGate() = default;

void AuthGate::build() {
    const AuthState& state = cubit_->state();
    DebugLogger::log(QStringLiteral("[AuthGate] builder saw state: ") + stateName(state));
    // The shop opened without an account stays until a sign-in leads elsewhere.
    if (view_ == View::offline && !holds<Authenticated>(state)) return;
    if (holds<AuthError>(state) || holds<Unauthenticated>(state)) {
        // The same screen stays through repeated states, as a rebuilt view would.
        if (view_ != View::login) {
            show(View::login, new LoginScreen(cubit_));
            offerOfflineRoad();
        }
    } else if (const auto* pending = std::get_if<EmailVerificationRequired>(&state)) {
        if (auto* screen = qobject_cast<EmailVerificationScreen*>(current_.data());
            screen && view_ == View::verification) {
            if (screen->email() != pending->email) screen->setEmail(pending->email);
        } else {
            show(View::verification, new EmailVerificationScreen(cubit_, pending->email));
        }
    } else if (holds<PasswordRecovery>(state) && view_ == View::signedIn && AdminRecoveryInProgress::active()) {
        // The administrator recovery's own recovery session: its dialogs over the road carry
        // on to the new administrator password.
    } else if (const auto* signedIn = std::get_if<Authenticated>(&state)) {
        // The road and the holders it made stay while the account stays signed in.
        if (view_ != View::signedIn && signedInRoad_) show(View::signedIn, signedInRoad_(signedIn->user, isFirstRun_));
    } else if (view_ != View::splash) {
        show(View::splash, new SplashScreen);
    }
}

void AuthGate::setOfflineRoad(OfflineRoad road) {
    offlineRoad_ = std::move(road);
    offerOfflineRoad();
}

void AuthGate::offerOfflineRoad() {
    auto* login = qobject_cast<LoginScreen*>(current_.data());
    if (!login || view_ != View::login) return;
    if (!offlineRoad_) {
        login->offerSkip({});
        return;
    }
    // The sign-in screen is deleted later, once its click is over.
    login->offerSkip([this] {
        if (view_ == View::login && offlineRoad_) show(View::offline, offlineRoad_());
    });
}

void AuthGate::show(View view, QWidget* widget) {
    if (!widget) return;
    QPointer<QWidget> previous = current_;
    view_ = view;
    current_ = widget;
    stack_->addWidget(widget);
    stack_->setCurrentWidget(widget);
    if (previous) {
        stack_->removeWidget(previous);
        previous->hide();
        previous->deleteLater();
    }
}

}  // namespace auth
