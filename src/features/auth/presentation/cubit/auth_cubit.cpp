#include "features/auth/presentation/cubit/auth_cubit.h"

#include "core/logger/debug_logger.h"
#include "features/auth/data/datasources/auth_remote_datasource.h"
#include "features/auth/data/repositories/auth_error_mapper.h"
#include "features/auth/data/repositories/auth_repository.h"

namespace auth {

namespace {

// Lines are written in call order by the logger's one writer, so they need no awaiting.
void log(const QString& line) { DebugLogger::log(line); }

QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

AuthError failureState(const ApiErrorModel& error) {
    return AuthError{error.message, AuthErrorMapper::retryAfter(error)};
}

}  // namespace

AuthCubit::AuthCubit(std::shared_ptr<AuthRepository> repository, AuthLocalCache cache, QObject* parent)
    : Cubit<AuthState>(AuthInitial{}, parent), repository_(std::move(repository)), cache_(std::move(cache)) {
    subscription_ = repository_->authEvents(this, [this](const AuthEventModel& event) { _onAuthEvent(event); });
}

AuthCubit::~AuthCubit() { QObject::disconnect(subscription_); }

void AuthCubit::onClose() { QObject::disconnect(subscription_); }

void AuthCubit::_onAuthEvent(const AuthEventModel& event) {
    log(QStringLiteral("========== _onAuthEvent =========="));
    log(QStringLiteral("Domain Event: DomainAuthEvent.") + DomainAuthEvents::name(event.event));
    log(QStringLiteral("User: ") + (event.user ? event.user->email : QStringLiteral("null")));
    if (isClosed()) {
        log(QStringLiteral("Cubit is closed"));
        return;
    }
    switch (event.event) {
    case DomainAuthEvent::signedIn:
        log(QStringLiteral("Received SignedIn"));
        if (!event.user) {
            log(QStringLiteral("User is null"));
            return;
        }
        if (!event.user->isEmailConfirmed()) {
            log(QStringLiteral("Emit EmailVerificationRequired"));
            emit(EmailVerificationRequired{event.user->email});
            return;
        }
        log(QStringLiteral("Emit Authenticated"));
        emit(Authenticated{*event.user});
        return;
    case DomainAuthEvent::passwordRecovery:
        log(QStringLiteral("Emit PasswordRecovery"));
        emit(PasswordRecovery{});
        return;
    case DomainAuthEvent::signedOut:
        log(QStringLiteral("Received SignedOut"));
        if (holds<Authenticated>(state())) {
            log(QStringLiteral("Emit Unauthenticated"));
            emit(Unauthenticated{});
        }
        return;
    case DomainAuthEvent::userUpdated: log(QStringLiteral("Received UserUpdated")); return;
    case DomainAuthEvent::tokenRefreshed: log(QStringLiteral("Received TokenRefreshed")); return;
    case DomainAuthEvent::initialSession: log(QStringLiteral("Received InitialSession")); return;
    case DomainAuthEvent::unknown: log(QStringLiteral("Received Unknown")); return;
    }
}

QCoro::Task<> AuthCubit::checkSession() {
    log(QStringLiteral("checkSession()"));
    if (isClosed()) {
        log(QStringLiteral("Cubit closed"));
        co_return;
    }
    emit(AuthLoading{});
    log(QStringLiteral("Emit AuthLoading"));
    const bool loggedIn = repository_->isLoggedIn();
    const std::optional<AuthUserModel> user = loggedIn ? repository_->getCurrentUser() : std::nullopt;
    if (user) {
        log(QStringLiteral("Current user: ") + user->email);
        log(QStringLiteral("Email verified: ") + boolText(user->isEmailConfirmed()));
        if (isClosed()) {
            log(QStringLiteral("Cubit closed"));
            co_return;
        }
        if (!user->isEmailConfirmed()) {
            emit(EmailVerificationRequired{user->email});
            log(QStringLiteral("Emit EmailVerificationRequired"));
        } else {
            emit(Authenticated{*user});
            log(QStringLiteral("Emit Authenticated"));
        }
        co_return;
    }
    log(loggedIn ? QStringLiteral("Current user is null") : QStringLiteral("Repository: not logged in"));
    if (isClosed()) {
        log(QStringLiteral("Cubit closed"));
        co_return;
    }
    emit(Unauthenticated{});
    log(QStringLiteral("Emit Unauthenticated"));
}

QCoro::Task<> AuthCubit::signIn(QString email, QString password) {
    if (isClosed()) co_return;
    auto alive = lifeGuard();
    emit(AuthLoading{});
    const auto repository = repository_;
    auto call = repository->signIn(email, password);
    const ApiResult<AuthUserModel> result = co_await std::move(call);
    if (!*alive) co_return;
    if (result.isFailure()) emit(failureState(result.error()));
}

QCoro::Task<> AuthCubit::signUp(QString email, QString password, QString name) {
    if (isClosed()) co_return;
    auto alive = lifeGuard();
    emit(AuthLoading{});
    const auto repository = repository_;
    auto call = repository->signUp(email, password, name);
    const ApiResult<AuthUserModel> result = co_await std::move(call);
    if (!*alive) co_return;
    if (result.isFailure()) {
        emit(failureState(result.error()));
    } else {
        emit(EmailVerificationRequired{result.data().email});
    }
}

QCoro::Task<> AuthCubit::resendVerification(QString email) {
    if (isClosed()) co_return;
    auto alive = lifeGuard();
    emit(AuthLoading{});
    const auto repository = repository_;
    auto call = repository->resendVerification(email);
    const VoidResult result = co_await std::move(call);
    if (!*alive) co_return;
    if (result.isFailure()) {
        emit(failureState(result.error()));
    } else {
        emit(EmailVerificationRequired{email});
    }
}

QCoro::Task<> AuthCubit::forgotPassword(QString email) {
    if (isClosed()) co_return;
    auto alive = lifeGuard();
    emit(AuthLoading{});
    const auto repository = repository_;
    auto call = repository->forgotPassword(email);
    const VoidResult result = co_await std::move(call);
    if (!*alive) co_return;
    if (result.isFailure()) {
        emit(failureState(result.error()));
    } else {
        emit(ForgotPasswordSent{email});
    }
}

QCoro::Task<> AuthCubit::updatePassword(QString password) {
    if (isClosed()) co_return;
    auto alive = lifeGuard();
    emit(AuthLoading{});
    const auto repository = repository_;
    auto call = repository->updatePassword(password);
    const VoidResult result = co_await std::move(call);
    if (!*alive) co_return;
    if (result.isFailure()) {
        emit(failureState(result.error()));
    } else {
        emit(PasswordUpdated{});
    }
}

QCoro::Task<> AuthCubit::logout() {
    if (isClosed()) co_return;
    auto alive = lifeGuard();
    emit(AuthLoading{});
    const auto repository = repository_;
    auto call = repository->logout();
    const VoidResult result = co_await std::move(call);
    if (!*alive) co_return;
    if (result.isFailure()) {
        emit(failureState(result.error()));
        co_return;
    }
    // The session is gone already; a cache that cannot be cleared must not keep the user in.
    for (const auto& clear : {cache_.clearActiveOrganization, cache_.clearBusinessSyncState}) {
        try {
            if (clear) clear();
        } catch (const std::exception& e) {
            log(QStringLiteral("logout: clearing the cached organisation failed: ") + QString::fromUtf8(e.what()));
        }
    }
    emit(Unauthenticated{});
}

QCoro::Task<> AuthCubit::handleDeepLink(QUrl uri) {
    if (isClosed()) co_return;
    auto alive = lifeGuard();
    log(QStringLiteral("========== handleDeepLink =========="));
    log(QStringLiteral("URI: ") + linkForLog(uri));
    emit(AuthLoading{});
    log(QStringLiteral("Emit AuthLoading"));
    const auto repository = repository_;
    auto call = repository->exchangeDeepLink(uri);
    const ApiResult<AuthUserModel> result = co_await std::move(call);
    log(QStringLiteral("Repository returned: ") +
        (result.isSuccess() ? QStringLiteral("Success<AuthUserModel>") : QStringLiteral("Failure<AuthUserModel>")));
    if (!*alive) co_return;
    if (result.isSuccess()) {
        log(QStringLiteral("exchangeDeepLink SUCCESS"));
        co_return;
    }
    log(QStringLiteral("exchangeDeepLink FAILURE"));
    log(result.error().message);
    emit(failureState(result.error()));
    log(QStringLiteral("Emit AuthError"));
}

}  // namespace auth
