#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class AdminRecoveryAuthClient;

// The account side of the administrator password recovery. Not registered: the recovery
// flow makes one each time over the backend client.
class AdminVerificationService {
public:
    explicit AdminVerificationService(std::shared_ptr<AdminRecoveryAuthClient> client);

    std::optional<QString> currentUserEmail() const;
    // Sends the reset e-mail to the signed-in account; does nothing without one. Request
    // errors reach the caller.
    QCoro::Task<> sendPasswordResetEmail();

private:
    std::shared_ptr<AdminRecoveryAuthClient> client_;
};
