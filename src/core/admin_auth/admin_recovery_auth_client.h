#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// What the administrator password recovery needs of the hosted backend's authentication
// service. The application implements it over its backend client.
class AdminRecoveryAuthClient {
public:
    virtual ~AdminRecoveryAuthClient() = default;

    // The e-mail address of the current session's user; none without a session or user.
    virtual std::optional<QString> currentUserEmail() const = 0;
    // Asks for a password-reset e-mail to the address, without a redirect address.
    // Throws when the request fails.
    virtual QCoro::Task<> resetPasswordForEmail(QString email) = 0;
    // Checks a one-time recovery code sent to the address; a refused or expired code
    // throws the backend's AuthError, anything else that goes wrong another exception.
    virtual QCoro::Task<> verifyRecoveryCode(QString email, QString code) = 0;
};
