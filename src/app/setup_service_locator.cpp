#include "app/setup_service_locator.h"

#include "core/database/database_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/storage/app_paths_service.h"

QCoro::Task<> setupServiceLocator() {
    ServiceLocator& sl = serviceLocator();

    sl.registerInstance<AppPathsService>(std::make_shared<AppPathsService>());

    auto database = std::make_shared<DatabaseService>();
    co_await database->init(*sl.get<AppPathsService>());
    sl.registerInstance<DatabaseService>(database);
}
