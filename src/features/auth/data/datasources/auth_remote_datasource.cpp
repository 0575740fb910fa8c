#include "features/auth/data/datasources/auth_remote_datasource.h"

#include "core/logger/debug_logger.h"
#include "core/networking/backend_client.h"
#include "core/networking/backend_errors.h"
#include "features/auth/data/repositories/auth_error_mapper.h"

namespace auth {

namespace {

void log(const QString& line) { DebugLogger::log(line); }

template <typename T>
ApiResult<T> failed(const char* operation, const std::exception& error) {
    log(QString::fromLatin1(operation) + QStringLiteral(" failed: ") + QString::fromUtf8(error.what()));
    return Failure{AuthErrorMapper::map(error)};
}

}  // namespace

QString linkForLog(const QUrl& url) {
    QString shown = url.scheme();
    if (!shown.isEmpty()) shown += QLatin1Char(':');
    if (!url.authority().isEmpty()) shown += QStringLiteral("//") + url.host();
    return shown + url.path();
}

AuthRemoteDatasource::AuthRemoteDatasource(ClientSource client, std::chrono::milliseconds timeout)
    : source_(std::move(client)), timeout_(timeout) {}

std::shared_ptr<BackendClient> AuthRemoteDatasource::client() const {
    return source_ ? source_() : BackendClient::instance();
}

QCoro::Task<ApiResult<AuthUserModel>> AuthRemoteDatasource::signIn(QString email, QString password) {
    try {
        const auto backend = client();
        auto call = backend->signInWithPassword(email, password, timeout_);
        const AuthResponse response = co_await std::move(call);
        if (!response.session || !response.user) co_return Failure{AuthErrorMapper::incorrectCredentials()};
        co_return Success<AuthUserModel>{AuthUserModel::fromSupabaseUser(*response.user)};
    } catch (const std::exception& e) {
        co_return failed<AuthUserModel>("signIn", e);
    }
}

QCoro::Task<ApiResult<AuthUserModel>> AuthRemoteDatasource::signUp(QString email, QString password, QString name) {
    try {
        std::optional<nlohmann::ordered_json> metadata;
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty()) metadata = nlohmann::ordered_json{{"name", trimmed.toStdString()}};
        const auto backend = client();
        auto call = backend->signUp(email, password, metadata, QString::fromLatin1(kRedirect), timeout_);
        const AuthResponse response = co_await std::move(call);
        std::optional<BackendUser> user = response.user;
        if (!user && response.session) user = response.session->user;
        if (!user) co_return Failure{AuthErrorMapper::unableToCreateAccount()};
        co_return Success<AuthUserModel>{AuthUserModel::fromSupabaseUser(*user)};
    } catch (const std::exception& e) {
        co_return failed<AuthUserModel>("signUp", e);
    }
}

QCoro::Task<VoidResult> AuthRemoteDatasource::resendVerification(QString email) {
    try {
        const auto backend = client();
        auto call = backend->resend(OtpType::signup, email, QString::fromLatin1(kRedirect), timeout_);
        co_await std::move(call);
        co_return successVoid();
    } catch (const std::exception& e) {
        co_return failed<std::monostate>("resendVerification", e);
    }
}

QCoro::Task<VoidResult> AuthRemoteDatasource::forgotPassword(QString email) {
    try {
        const auto backend = client();
        auto call = backend->resetPasswordForEmail(email, QString::fromLatin1(kRedirect), timeout_);
        co_await std::move(call);
        co_return successVoid();
    } catch (const std::exception& e) {
        co_return failed<std::monostate>("forgotPassword", e);
    }
}

QCoro::Task<VoidResult> AuthRemoteDatasource::updatePassword(QString password) {
    try {
        const auto backend = client();
        auto call = backend->updateUser(nlohmann::ordered_json{{"password", password.toStdString()}}, timeout_);
        co_await std::move(call);
        co_return successVoid();
    } catch (const std::exception& e) {
        co_return failed<std::monostate>("updatePassword", e);
    }
}

QCoro::Task<VoidResult> AuthRemoteDatasource::logout() {
    try {
        const auto backend = client();
        auto call = backend->signOut(timeout_);
        co_await std::move(call);
        co_return successVoid();
    } catch (const std::exception& e) {
        co_return failed<std::monostate>("logout", e);
    }
}

std::optional<AuthUserModel> AuthRemoteDatasource::getCurrentUser() const {
    if (!source_ && !BackendClient::isInitialized()) return std::nullopt;
    const std::optional<BackendSession> session = client()->currentSession();
    if (!session) return std::nullopt;
    return AuthUserModel::fromSupabaseUser(session->user);
}

bool AuthRemoteDatasource::isLoggedIn() const {
    if (!source_ && !BackendClient::isInitialized()) return false;
    return client()->currentSession().has_value();
}

QMetaObject::Connection AuthRemoteDatasource::authEvents(QObject* context,
                                                         std::function<void(const AuthEventModel&)> listener) {
    if (!source_ && !BackendClient::isInitialized()) return {};
    return client()->onAuthStateChange(
        context, [listener = std::move(listener)](const AuthStateChange& change) { listener(_mapEvent(change)); });
}

AuthEventModel AuthRemoteDatasource::_mapEvent(const AuthStateChange& change) {
    const bool hasSession = change.session.has_value();
    const bool verified = hasSession && change.session->user.emailConfirmedAt.has_value();
    log(QStringLiteral("========== AUTH EVENT =========="));
    log(QStringLiteral("Event: ") + AuthChangeEvents::name(change.event));
    log(QStringLiteral("Has Session: ") + (hasSession ? QStringLiteral("true") : QStringLiteral("false")));
    log(QStringLiteral("User: ") +
        (hasSession ? change.session->user.email.value_or(QString()) : QStringLiteral("null")));
    log(QStringLiteral("Email Verified: ") + (verified ? QStringLiteral("true") : QStringLiteral("false")));
    AuthEventModel model;
    model.event = DomainAuthEvents::fromBackend(change.event);
    if (hasSession) model.user = AuthUserModel::fromSupabaseUser(change.session->user);
    return model;
}

QCoro::Task<ApiResult<AuthUserModel>> AuthRemoteDatasource::exchangeDeepLink(QUrl uri) {
    log(QStringLiteral("========== EXCHANGE =========="));
    log(QStringLiteral("URI: ") + linkForLog(uri));
    log(QStringLiteral("scheme = ") + uri.scheme());
    log(QStringLiteral("host = ") + uri.host());
    log(QStringLiteral("path = ") + uri.path());
    try {
        const auto backend = client();
        auto call = backend->getSessionFromUrl(uri, timeout_);
        const AuthResponse response = co_await std::move(call);
        std::optional<BackendUser> user = response.user;
        if (!user && response.session) user = response.session->user;
        if (!user) throw ::AuthError(QStringLiteral("The link gave no session"));
        log(QStringLiteral("exchange SUCCESS"));
        co_return Success<AuthUserModel>{AuthUserModel::fromSupabaseUser(*user)};
    } catch (const std::exception& e) {
        log(QStringLiteral("exchange FAILED"));
        log(QString::fromUtf8(e.what()));
        co_return failed<AuthUserModel>("exchangeDeepLink", e);
    }
}

}  // namespace auth
