#include "core/admin_auth/admin_password_dialog.h"

#include "core/admin_auth/admin_session_unlock_notifier.h"
#include "core/dependency_injection/service_locator.h"

namespace {
bool sessionUnlocked() {
    auto& sl = serviceLocator();
    if (!sl.isRegistered<AdminSessionUnlockNotifier>()) return false;
    return sl.get<AdminSessionUnlockNotifier>()->unlocked();
}
}  // namespace

QCoro::Task<bool> showAdminPasswordDialog(QWidget* parent) {
    Q_UNUSED(parent);
    co_return sessionUnlocked();
}

QCoro::Task<bool> requireAdminVerification(QWidget* parent) {
    Q_UNUSED(parent);
    co_return sessionUnlocked();
}
