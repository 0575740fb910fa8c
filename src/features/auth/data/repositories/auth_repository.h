#pragma once

#include "features/auth/data/datasources/auth_remote_datasource.h"

#include <memory>

namespace auth {

// Forwards to the data source; the one user is AuthCubit.
class AuthRepository {
public:
    explicit AuthRepository(std::shared_ptr<AuthRemoteDatasource> datasource);

    QCoro::Task<ApiResult<AuthUserModel>> signIn(QString email, QString password);
    QCoro::Task<ApiResult<AuthUserModel>> signUp(QString email, QString password, QString name);
    QCoro::Task<VoidResult> resendVerification(QString email);
    QCoro::Task<VoidResult> forgotPassword(QString email);
    QCoro::Task<VoidResult> updatePassword(QString password);
    QCoro::Task<VoidResult> logout();
    std::optional<AuthUserModel> getCurrentUser() const;
    bool isLoggedIn() const;
    QMetaObject::Connection authEvents(QObject* context, std::function<void(const AuthEventModel&)> listener);
    QCoro::Task<ApiResult<AuthUserModel>> exchangeDeepLink(QUrl uri);

private:
    std::shared_ptr<AuthRemoteDatasource> datasource_;
};

}  // namespace auth
