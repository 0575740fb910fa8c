#pragma once

#include "core/utils/api_result.h"
#include "features/auth/data/models/auth_event_model.h"
#include "features/auth/data/models/auth_user_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class BackendClient;
struct AuthStateChange;

namespace auth {

// The only code that talks to the backend's authentication service. Every call goes to the
// backend client of the moment (the process-wide one unless another is given), each with
// the given time-out; nothing is stored here. Asynchronous operations never throw: errors
// come back as Failure with the translation key of AuthErrorMapper.
class AuthRemoteDatasource {
public:
    using ClientSource = std::function<std::shared_ptr<BackendClient>()>;
    static constexpr const char* kRedirect = "corvanedesk://auth";
    static constexpr std::chrono::milliseconds kTimeout{20000};

    explicit AuthRemoteDatasource(ClientSource client = {}, std::chrono::milliseconds timeout = kTimeout);

    QCoro::Task<ApiResult<AuthUserModel>> signIn(QString email, QString password);
    // Sends {"name": trimmed name} as metadata only when the trimmed name is not empty.
    QCoro::Task<ApiResult<AuthUserModel>> signUp(QString email, QString password, QString name);
    QCoro::Task<VoidResult> resendVerification(QString email);
    QCoro::Task<VoidResult> forgotPassword(QString email);
    QCoro::Task<VoidResult> updatePassword(QString password);
    QCoro::Task<VoidResult> logout();
    // Read from the client's session; no network.
    std::optional<AuthUserModel> getCurrentUser() const;
    bool isLoggedIn() const;
    // Every auth-state change of the client, the latest one first, until context goes away.
    QMetaObject::Connection authEvents(QObject* context, std::function<void(const AuthEventModel&)> listener);
    QCoro::Task<ApiResult<AuthUserModel>> exchangeDeepLink(QUrl uri);

    // Logs the change and answers its model.
    static AuthEventModel _mapEvent(const AuthStateChange& change);

private:
    std::shared_ptr<BackendClient> client() const;
    ClientSource source_;
    std::chrono::milliseconds timeout_;
};

// A link as the debug log may show it: scheme, host and path only; its query and fragment
// carry one-time codes.
QString linkForLog(const QUrl& url);

}  // namespace auth
