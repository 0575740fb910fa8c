#include "features/auth/presentation/cubit/auth_state.h"

#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"

namespace auth {

QString stateName(const AuthState& state) {
    struct Namer {
        QString operator()(const AuthInitial&) const { return QStringLiteral("AuthInitial"); }
        QString operator()(const AuthLoading&) const { return QStringLiteral("AuthLoading"); }
        QString operator()(const Authenticated&) const { return QStringLiteral("Authenticated"); }
        QString operator()(const Unauthenticated&) const { return QStringLiteral("Unauthenticated"); }
        QString operator()(const AuthError&) const { return QStringLiteral("AuthError"); }
        QString operator()(const EmailVerificationRequired&) const {
            return QStringLiteral("EmailVerificationRequired");
        }
        QString operator()(const ForgotPasswordSent&) const { return QStringLiteral("ForgotPasswordSent"); }
        QString operator()(const PasswordRecovery&) const { return QStringLiteral("PasswordRecovery"); }
        QString operator()(const PasswordUpdated&) const { return QStringLiteral("PasswordUpdated"); }
    };
    return std::visit(Namer{}, state);
}

QString authErrorText(const AuthError& error) {
    if (error.retryAfter) return trPlural("auth.errors.rateLimitedWait", error.retryAfter->count());
    return trKey(error.message);
}

}  // namespace auth
