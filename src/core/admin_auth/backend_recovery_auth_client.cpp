#include "core/admin_auth/backend_recovery_auth_client.h"

#include "core/networking/backend_client.h"
#include "core/networking/backend_errors.h"

BackendRecoveryAuthClient::BackendRecoveryAuthClient(std::shared_ptr<BackendClient> client)
    : client_(std::move(client)) {}

std::shared_ptr<AdminRecoveryAuthClient> BackendRecoveryAuthClient::fromProcessClient() {
    if (!BackendClient::isInitialized()) return nullptr;
    return std::make_shared<BackendRecoveryAuthClient>(BackendClient::instance());
}

std::optional<QString> BackendRecoveryAuthClient::currentUserEmail() const {
    const std::optional<BackendUser> user = client_->currentUser();
    if (!user || !user->email || user->email->isEmpty()) return std::nullopt;
    return user->email;
}

QCoro::Task<> BackendRecoveryAuthClient::resetPasswordForEmail(QString email) {
    const auto client = client_;
    auto request = client->resetPasswordForEmail(std::move(email), std::nullopt);
    co_await std::move(request);
}

QCoro::Task<> BackendRecoveryAuthClient::verifyRecoveryCode(QString email, QString code) {
    const auto client = client_;
    auto request = client->verifyOtp(std::move(email), std::move(code), OtpType::recovery);
    const AuthResponse response = co_await std::move(request);
    if (!response.session) throw AuthError(QStringLiteral("Invalid or expired code."));
}
