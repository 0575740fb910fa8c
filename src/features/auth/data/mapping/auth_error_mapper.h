#pragma once

#include <QString>

#include <exception>

class AuthError;

namespace auth {

// The English sentence that the account screens show for a backend error.
class AuthErrorMapper {
public:
    // An auth error of the backend client by its code, then its message; any other error
    // gives the generic sentence.
    static QString map(const std::exception& error);
    static QString mapAuthException(const ::AuthError& error);

    static QString somethingWentWrong() { return QStringLiteral("Something went wrong. Please try again."); }
    static QString incorrectCredentials() { return QStringLiteral("Incorrect email or password. Please try again."); }
    static QString unableToCreateAccount() { return QStringLiteral("Unable to create account. Please try again."); }
    static QString authenticationFailed() { return QStringLiteral("Authentication failed. Please try again."); }
};

}  // namespace auth
