#include "core/admin_auth/admin_password_sync_service.h"

QCoro::Task<> AdminPasswordSyncService::syncPasswordChange() { co_return; }
