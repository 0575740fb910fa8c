#include "features/auth/presentation/widgets/auth_deep_link_listener.h"

#include "core/admin_auth/admin_recovery_in_progress.h"
#include "core/dependency_injection/service_locator.h"
#include "core/logger/debug_logger.h"
#include "core/navigation/app_navigator.h"
#include "core/services/deep_link/deep_link_service.h"
#include "core/storage/storage_service.h"
#include "features/auth/data/datasources/auth_remote_datasource.h"
#include "features/auth/presentation/cubit/auth_cubit.h"
#include "features/auth/presentation/screens/auth_gate.h"
#include "features/auth/presentation/screens/email_verification_screen.h"
#include "features/auth/presentation/screens/login_screen.h"
#include "features/auth/presentation/screens/reset_password_screen.h"

#include <QTimer>

namespace auth {

namespace {

void log(const QString& line) { DebugLogger::log(line); }

bool isFirstRunNow() {
    ServiceLocator& locator = serviceLocator();
    if (!locator.isRegistered<StorageService>()) return true;
    return !locator.get<StorageService>()->hasAnyUser();
}

// The only page on the stack holds an account gate that shows the signed-in road.
bool signedInRoadShown(const RootNavigator& navigator) {
    QWidget* page = navigator.currentPage();
    if (!page || navigator.depth() != 1) return false;
    QList<AuthGate*> gates = page->findChildren<AuthGate*>();
    if (auto* gate = qobject_cast<AuthGate*>(page)) gates.prepend(gate);
    for (AuthGate* gate : gates)
        if (gate->view() == AuthGate::View::signedIn) return true;
    return false;
}

}  // namespace

AuthDeepLinkListener::AuthDeepLinkListener(std::shared_ptr<AuthCubit> cubit, DeepLinkService* deepLinkService,
                                           std::optional<QUrl> startupUri, StartupGateFactory startupGate,
                                           QObject* parent)
    : QObject(parent), cubit_(std::move(cubit)), deepLinks_(deepLinkService), startupGate_(std::move(startupGate)) {
    log(QStringLiteral("AuthDeepLinkListener init"));
    log(QStringLiteral("startupUri = ") + (startupUri ? linkForLog(*startupUri) : QStringLiteral("null")));
    if (startupUri) {
        // Once the window has had its first turn of the event loop.
        QTimer::singleShot(0, this, [this, uri = *startupUri] {
            log(QStringLiteral("Calling handleDeepLink(startupUri)"));
            handle(uri);
        });
    }
    log(QStringLiteral("Subscribing to uriStream"));
    if (deepLinks_) {
        connect(deepLinks_, &DeepLinkService::uriStream, this, [this](const QUrl& url) {
            log(QStringLiteral("uriStream received: ") + linkForLog(url));
            handle(url);
        });
    }
    // The screens react to a state first (their messages, while still shown); the stack
    // is replaced on the next turn, with the state as it was emitted.
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] {
        const AuthState state = cubit_->state();
        if (!holds<PasswordRecovery>(state) && !holds<Authenticated>(state) &&
            !holds<EmailVerificationRequired>(state) && !holds<Unauthenticated>(state))
            return;
        QTimer::singleShot(0, this, [this, state] { react(state); });
    });
}

AuthDeepLinkListener::~AuthDeepLinkListener() = default;

bool AuthDeepLinkListener::isAccountLink(const QUrl& url) {
    return url.isValid() && url.scheme().compare(QLatin1String("corvanedesk"), Qt::CaseInsensitive) == 0 &&
           url.host().compare(QLatin1String("auth"), Qt::CaseInsensitive) == 0;
}

void AuthDeepLinkListener::handle(const QUrl& url) {
    // Any program can hand the process a link: only account callbacks may start an exchange.
    if (!isAccountLink(url)) {
        log(QStringLiteral("Ignored a link that is not an account link: ") + linkForLog(url));
        return;
    }
    cubit_->handleDeepLink(url);
}

void AuthDeepLinkListener::react(const AuthState& state) {
    log(QStringLiteral("AuthDeepLinkListener state: ") + stateName(state));
    RootNavigator& navigator = rootNavigatorKey();
    const bool noNavigator = navigator.stack() == nullptr;
    log(QStringLiteral("Navigator null = ") + (noNavigator ? QStringLiteral("true") : QStringLiteral("false")));
    if (noNavigator) return;

    if (holds<PasswordRecovery>(state)) {
        // The administrator recovery signs into a recovery session too; its own dialogs
        // carry on to the new administrator password.
        if (AdminRecoveryInProgress::active()) {
            log(QStringLiteral("Administrator recovery in progress: staying"));
            return;
        }
        log(QStringLiteral("Navigate -> ResetPassword"));
        navigator.replaceAll(new ResetPasswordScreen(cubit_));
    } else if (holds<Authenticated>(state)) {
        if (signedInRoadShown(navigator)) {
            log(QStringLiteral("Signed-in road already shown"));
            return;
        }
        log(QStringLiteral("Navigate -> StartupGate"));
        if (startupGate_) navigator.replaceAll(startupGate_(isFirstRunNow()));
    } else if (const auto* pending = std::get_if<EmailVerificationRequired>(&state)) {
        log(QStringLiteral("Navigate -> EmailVerification"));
        navigator.replaceAll(new EmailVerificationScreen(cubit_, pending->email));
    } else if (holds<Unauthenticated>(state)) {
        if (QWidget* page = signedOutPage_ ? signedOutPage_() : nullptr) {
            log(QStringLiteral("Navigate -> signed-out page"));
            navigator.replaceAll(page);
            return;
        }
        log(QStringLiteral("Navigate -> Login"));
        navigator.replaceAll(new LoginScreen(cubit_));
    }
}

}  // namespace auth
