#include "app/setup_service_locator.h"

#include "core/database/database_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/networking/backend_client.h"
#include "core/storage/app_paths_service.h"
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
    // The backend client is set up by start-up before anything resolves this.
    sl.registerLazySingleton<SettingsRemoteDatasource>(
        [] { return std::make_shared<SettingsRemoteDatasource>(BackendClient::instance()); });
    sl.registerLazySingleton<SettingsCubit>([] {
        ServiceLocator& locator = serviceLocator();
        auto repository = locator.isRegistered<SettingsRepository>() ? locator.get<SettingsRepository>() : nullptr;
        SettingsCubit::ProfileNameSource firstProfileName;  // the first local profile's name, once profiles exist
        return std::make_shared<SettingsCubit>(locator.get<ThemePreferenceService>(),
                                               locator.get<SettingsPreferencesService>(), repository,
                                               firstProfileName);
    });

    sl.registerInstance<AppPathsService>(std::make_shared<AppPathsService>());

    auto database = std::make_shared<DatabaseService>();
    co_await database->init(*sl.get<AppPathsService>());
    sl.registerInstance<DatabaseService>(database);

    sl.registerLazySingleton<SettingsLocalDatasource>(
        [] { return std::make_shared<SettingsLocalDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<SettingsRepository>([] {
        ServiceLocator& locator = serviceLocator();
        return std::make_shared<SettingsRepository>(locator.get<SettingsLocalDatasource>(),
                                                    locator.get<SettingsRemoteDatasource>(),
                                                    locator.get<SettingsPreferencesService>());
    });
}
