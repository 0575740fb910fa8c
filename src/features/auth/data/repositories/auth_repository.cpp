#include "features/auth/data/repositories/auth_repository.h"

#include "core/logger/debug_logger.h"

namespace auth {

AuthRepository::AuthRepository(std::shared_ptr<AuthRemoteDataSource> dataSource) : dataSource_(std::move(dataSource)) {}

QCoro::Task<ApiResult<AuthUserModel>> AuthRepository::signIn(QString email, QString password) {
    return dataSource_->signIn(std::move(email), std::move(password));
}

QCoro::Task<ApiResult<AuthUserModel>> AuthRepository::signUp(QString email, QString password, QString name) {
    return dataSource_->signUp(std::move(email), std::move(password), std::move(name));
}

QCoro::Task<VoidResult> AuthRepository::resendVerification(QString email) {
    return dataSource_->resendVerification(std::move(email));
}

QCoro::Task<VoidResult> AuthRepository::forgotPassword(QString email) {
    return dataSource_->forgotPassword(std::move(email));
}

QCoro::Task<VoidResult> AuthRepository::updatePassword(QString password) {
    return dataSource_->updatePassword(std::move(password));
}

QCoro::Task<VoidResult> AuthRepository::logout() { return dataSource_->logout(); }

std::optional<AuthUserModel> AuthRepository::getCurrentUser() const { return dataSource_->getCurrentUser(); }

bool AuthRepository::isLoggedIn() const { return dataSource_->isLoggedIn(); }

QMetaObject::Connection AuthRepository::authEvents(QObject* context,
                                                   std::function<void(const AuthEventModel&)> listener) {
    return dataSource_->authEvents(context, std::move(listener));
}

QCoro::Task<ApiResult<AuthUserModel>> AuthRepository::exchangeDeepLink(QUrl uri) {
    DebugLogger::log(QStringLiteral("========== Repository.exchangeDeepLink =========="));
    DebugLogger::log(QStringLiteral("URI: ") + linkForLog(uri));
    return dataSource_->exchangeDeepLink(std::move(uri));
}

}  // namespace auth
