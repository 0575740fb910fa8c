#pragma once

#include "core/state/cubit.h"
#include "features/auth/data/models/auth_event_model.h"
#include "features/auth/presentation/cubit/auth_state.h"

#include <QCoro/QCoroTask>
#include <QUrl>

#include <functional>
#include <memory>

namespace auth {

class AuthRepository;

// What a sign-out clears beside the session: the cached organisation and the two
// business-sync markers. Either may throw; the sign-out goes on.
struct AuthLocalCache {
    std::function<void()> clearActiveOrganization;
    std::function<void()> clearBusinessSyncState;
};

// The one account session of the application. Operations lead through AuthLoading to
// their result; sign-in and link exchanges end with the state of the backend's event.
// Callers do not await the operations.
class AuthCubit : public Cubit<AuthState> {
    Q_OBJECT
public:
    AuthCubit(std::shared_ptr<AuthRepository> repository, AuthLocalCache cache, QObject* parent = nullptr);
    ~AuthCubit() override;

    QCoro::Task<> checkSession();
    QCoro::Task<> signIn(QString email, QString password);
    QCoro::Task<> signUp(QString email, QString password, QString name);
    QCoro::Task<> resendVerification(QString email);
    QCoro::Task<> forgotPassword(QString email);
    QCoro::Task<> updatePassword(QString password);
    QCoro::Task<> logout();
    QCoro::Task<> handleDeepLink(QUrl uri);

protected:
    void onClose() override;

private:
    void _onAuthEvent(const AuthEventModel& event);

    std::shared_ptr<AuthRepository> repository_;
    AuthLocalCache cache_;
    QMetaObject::Connection subscription_;
};

}  // namespace auth
