/*
 * Runs password checks and changes as coroutines that report twice: through emitted states and
 * through their result or exception. Both hold copies of the shared services and a life guard
 * taken at the start, so they can finish after the cubit is destroyed; states are emitted after a
 * wait only while the guard still says alive.
 */
#include "core/admin_auth/admin_auth_cubit.h"

#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/logger/debug_logger.h"

AdminAuthCubit::AdminAuthCubit(std::shared_ptr<AdminPasswordLocalSource> localSource,
                               std::shared_ptr<AdminPasswordSyncService> syncService)
    : Cubit(AdminAuthInitial{}), localSource_(std::move(localSource)), syncService_(std::move(syncService)) {}

AdminAuthCubit::~AdminAuthCubit() = default;

// Emits Checking first, then asks whether a password exists, so that a missing one gets its own
// state instead of Denied.
QCoro::Task<bool> AdminAuthCubit::verify(QString password) {
    auto alive = lifeGuard();
    const auto localSource = localSource_;
    emit(AdminAuthChecking{});

    const bool isSet = co_await localSource->hasPasswordSet();
    if (!isSet) {
        if (*alive) emit(AdminPasswordNotSet{});
        co_return false;
    }

    bool granted = false;
    try {
        granted = co_await localSource->verify(std::move(password));
    } catch (const std::exception& e) {
        DebugLogger::log(QStringLiteral("AdminAuthCubit.verify failed: ") + QString::fromUtf8(e.what()));
        if (*alive) emit(AdminAuthDenied{});
        co_return false;
    }
    if (*alive) {
        if (granted) {
            emit(AdminAuthGranted{});
        } else {
            emit(AdminAuthDenied{});
        }
    }
    co_return granted;
}

QCoro::Task<> AdminAuthCubit::changePassword(QString newPassword) {
    auto alive = lifeGuard();
    const auto localSource = localSource_;
    const auto syncService = syncService_;
    try {
        co_await localSource->setPassword(std::move(newPassword));
        // Granted follows the local store and does not wait for the sync. An error from either
        // step is logged and rethrown to the caller.
        if (*alive) emit(AdminAuthGranted{});
        co_await syncService->syncPasswordChange();
    } catch (const std::exception& e) {
        DebugLogger::log(QStringLiteral("AdminAuthCubit.changePassword failed: ") + QString::fromUtf8(e.what()));
        throw;
    }
}
