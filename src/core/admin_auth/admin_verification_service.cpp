#include "core/admin_auth/admin_verification_service.h"

#include "core/admin_auth/admin_recovery_auth_client.h"

AdminVerificationService::AdminVerificationService(std::shared_ptr<AdminRecoveryAuthClient> client)
    : client_(std::move(client)) {}

std::optional<QString> AdminVerificationService::currentUserEmail() const {
    if (!client_) return std::nullopt;
    return client_->currentUserEmail();
}

QCoro::Task<> AdminVerificationService::sendPasswordResetEmail() {
    const std::optional<QString> email = currentUserEmail();
    if (!email) co_return;
    const auto client = client_;
    co_await client->resetPasswordForEmail(*email);
}
