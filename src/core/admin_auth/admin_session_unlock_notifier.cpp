#include "core/admin_auth/admin_session_unlock_notifier.h"

void AdminSessionUnlockNotifier::unlock() {
    if (unlocked_) return;
    unlocked_ = true;
    Q_EMIT unlockedChanged();
}
