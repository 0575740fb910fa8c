#include "app/setup_service_locator.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/admin_auth/admin_session_unlock_notifier.h"
#include "core/database/database_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/networking/backend_client.h"
#include "core/storage/app_paths_service.h"
#include "core/storage/storage_service.h"
#include "core/theme/theme_preference_service.h"
#include "features/settings/data/datasource/settings_local_datasource.h"
#include "features/settings/data/datasource/settings_remote_datasource.h"
#include "features/settings/data/repository/settings_repository.h"
#include "features/settings/data/services/settings_preferences_service.h"
#include "features/settings/presentation/cubit/settings_cubit.h"

QCoro::Task<> setupServiceLocator() {
    ServiceLocator& sl = serviceLocator();

    sl.registerInstance<ThemePreferenceService>(std::make_shared<ThemePreferenceService>());
    sl.registerInstance<SettingsPreferencesService>(std::make_shared<SettingsPreferencesService>());
    sl.registerLazySingleton<AdminPasswordLocalSource>([] { return std::make_shared<AdminPasswordLocalSource>(); });
    sl.registerLazySingleton<AdminPasswordSyncService>([] { return std::make_shared<AdminPasswordSyncService>(); });
    sl.registerLazySingleton<AdminAuthCubit>([] {
        return std::make_shared<AdminAuthCubit>(serviceLocator().get<AdminPasswordLocalSource>(),
                                                serviceLocator().get<AdminPasswordSyncService>());
    });
    sl.registerLazySingleton<AdminSessionUnlockNotifier>([] { return std::make_shared<AdminSessionUnlockNotifier>(); });
    // The backend client is set up by start-up before anything resolves this.
    sl.registerLazySingleton<SettingsRemoteDatasource>(
        [] { return std::make_shared<SettingsRemoteDatasource>(BackendClient::instance()); });
    sl.registerLazySingleton<SettingsCubit>([] {
        ServiceLocator& locator = serviceLocator();
        auto repository = locator.isRegistered<SettingsRepository>() ? locator.get<SettingsRepository>() : nullptr;
        SettingsCubit::ProfileNameSource firstProfileName;
        if (locator.isRegistered<StorageService>()) {
            firstProfileName = [storage = locator.get<StorageService>()]() -> std::optional<QString> {
                const auto users = storage->getAllUsers();
                if (users.empty()) return std::nullopt;
                return users.front().name;
            };
        }
        return std::make_shared<SettingsCubit>(locator.get<ThemePreferenceService>(),
                                               locator.get<SettingsPreferencesService>(), repository, firstProfileName);
    });

    sl.registerInstance<AppPathsService>(std::make_shared<AppPathsService>());
    // Held in a name: GCC 12 destroys temporaries in a co_await expression twice.
    const std::shared_ptr<AppPathsService> paths = sl.get<AppPathsService>();

    auto database = std::make_shared<DatabaseService>();
    co_await database->init(*paths);
    sl.registerInstance<DatabaseService>(database);

    auto storage = std::make_shared<StorageService>();
    co_await storage->init(*paths);
    sl.registerInstance<StorageService>(storage);

    sl.registerLazySingleton<SettingsLocalDatasource>(
        [] { return std::make_shared<SettingsLocalDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<SettingsRepository>([] {
        ServiceLocator& locator = serviceLocator();
        return std::make_shared<SettingsRepository>(locator.get<SettingsLocalDatasource>(),
                                                    locator.get<SettingsRemoteDatasource>(),
                                                    locator.get<SettingsPreferencesService>());
    });
}
