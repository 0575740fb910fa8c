#include "features/auth/data/repositories/auth_repository.h"

#include "core/logger/debug_logger.h"

namespace auth {

AuthRepository::AuthRepository(std::shared_ptr<AuthRemoteDatasource> datasource) : datasource_(std::move(datasource)) {}

QCoro::Task<ApiResult<AuthUserModel>> AuthRepository::signIn(QString email, QString password) {
    return datasource_->signIn(std::move(email), std::move(password));
}

QCoro::Task<ApiResult<AuthUserModel>> AuthRepository::signUp(QString email, QString password, QString name) {
    return datasource_->signUp(std::move(email), std::move(password), std::move(name));
}

QCoro::Task<VoidResult> AuthRepository::resendVerification(QString email) {
    return datasource_->resendVerification(std::move(email));
}

QCoro::Task<VoidResult> AuthRepository::forgotPassword(QString email) {
    return datasource_->forgotPassword(std::move(email));
}

QCoro::Task<VoidResult> AuthRepository::updatePassword(QString password) {
    return datasource_->updatePassword(std::move(password));
}

QCoro::Task<VoidResult> AuthRepository::logout() { return datasource_->logout(); }

std::optional<AuthUserModel> AuthRepository::getCurrentUser() const { return datasource_->getCurrentUser(); }

bool AuthRepository::isLoggedIn() const { return datasource_->isLoggedIn(); }

QMetaObject::Connection AuthRepository::authEvents(QObject* context,
                                                   std::function<void(const AuthEventModel&)> listener) {
    return datasource_->authEvents(context, std::move(listener));
}

QCoro::Task<ApiResult<AuthUserModel>> AuthRepository::exchangeDeepLink(QUrl uri) {
    DebugLogger::log(QStringLiteral("========== Repository.exchangeDeepLink =========="));
    DebugLogger::log(QStringLiteral("URI: ") + linkForLog(uri));
    return datasource_->exchangeDeepLink(std::move(uri));
}

}  // namespace auth
