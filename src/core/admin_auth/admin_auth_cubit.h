#pragma once

#include "core/admin_auth/admin_auth_state.h"
#include "core/state/cubit.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class AdminPasswordLocalSource;
class AdminPasswordSyncService;

// Verifies and changes the administrator password. Lives for the process; the dialogs use
// the answers of its operations rather than its states.
class AdminAuthCubit : public Cubit<AdminAuthState> {
public:
    AdminAuthCubit(std::shared_ptr<AdminPasswordLocalSource> localSource,
                   std::shared_ptr<AdminPasswordSyncService> syncService);
    ~AdminAuthCubit() override;

    // Whether the password is right. No stored password, a wrong one and a failing
    // verification all answer false; an error while checking whether a password is
    // stored at all reaches the caller.
    QCoro::Task<bool> verify(QString password);

    // Stores the new password and grants; errors are logged and reach the caller.
    QCoro::Task<> changePassword(QString newPassword);

private:
    std::shared_ptr<AdminPasswordLocalSource> localSource_;
    std::shared_ptr<AdminPasswordSyncService> syncService_;
};
