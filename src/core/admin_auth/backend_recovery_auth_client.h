#pragma once

#include "core/admin_auth/admin_recovery_auth_client.h"

#include <memory>

class BackendClient;

// The administrator recovery over the hosted backend's client.
class BackendRecoveryAuthClient : public AdminRecoveryAuthClient {
public:
    explicit BackendRecoveryAuthClient(std::shared_ptr<BackendClient> client);

    // Over the process-wide client; none while it is not set up (running without the
    // backend), in which case there is no account to recover through.
    static std::shared_ptr<AdminRecoveryAuthClient> fromProcessClient();

    std::optional<QString> currentUserEmail() const override;
    QCoro::Task<> resetPasswordForEmail(QString email) override;
    // An answer without a session counts as a refused code.
    QCoro::Task<> verifyRecoveryCode(QString email, QString code) override;

private:
    std::shared_ptr<BackendClient> client_;
};
