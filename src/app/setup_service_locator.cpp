#include "app/setup_service_locator.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/admin_auth/admin_session_unlock_notifier.h"
#include "core/database/database_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/storage/app_paths_service.h"
#include "core/storage/storage_service.h"

QCoro::Task<> setupServiceLocator() {
    ServiceLocator& sl = serviceLocator();

    sl.registerLazySingleton<AdminPasswordLocalSource>([] { return std::make_shared<AdminPasswordLocalSource>(); });
    sl.registerLazySingleton<AdminPasswordSyncService>([] { return std::make_shared<AdminPasswordSyncService>(); });
    sl.registerLazySingleton<AdminAuthCubit>([] {
        return std::make_shared<AdminAuthCubit>(serviceLocator().get<AdminPasswordLocalSource>(),
                                                serviceLocator().get<AdminPasswordSyncService>());
    });
    sl.registerLazySingleton<AdminSessionUnlockNotifier>([] { return std::make_shared<AdminSessionUnlockNotifier>(); });

    sl.registerInstance<AppPathsService>(std::make_shared<AppPathsService>());
    // Held in a name: GCC 12 destroys temporaries in a co_await expression twice.
    const std::shared_ptr<AppPathsService> paths = sl.get<AppPathsService>();

    auto database = std::make_shared<DatabaseService>();
    co_await database->init(*paths);
    sl.registerInstance<DatabaseService>(database);

    auto storage = std::make_shared<StorageService>();
    co_await storage->init(*paths);
    sl.registerInstance<StorageService>(storage);
}
