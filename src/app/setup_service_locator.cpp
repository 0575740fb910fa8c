#include "app/setup_service_locator.h"

#include "core/database/database_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/storage/app_paths_service.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/category/data/repositories/category_repository.h"
#include "features/characteristics/data/datasources/characteristics_local_datasource_impl.h"
#include "features/characteristics/data/repositories/characteristics_repository_impl.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/data/repositories/product_repository.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"
#include "features/unit/data/datasources/unit_local_datasource.h"
#include "features/unit/data/repositories/unit_repository.h"

QCoro::Task<> setupServiceLocator() {
    ServiceLocator& sl = serviceLocator();

    sl.registerInstance<AppPathsService>(std::make_shared<AppPathsService>());

    auto database = std::make_shared<DatabaseService>();
    co_await database->init(*sl.get<AppPathsService>());
    sl.registerInstance<DatabaseService>(database);

    sl.registerLazySingleton<ProductLocalDatasource>(
        [] { return std::make_shared<ProductLocalDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<ProductRepository>(
        [] { return std::make_shared<ProductRepository>(serviceLocator().get<ProductLocalDatasource>()); });
    sl.registerLazySingleton<UnitLocalDatasource>(
        [] { return std::make_shared<UnitLocalDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<UnitRepository>(
        [] { return std::make_shared<UnitRepository>(serviceLocator().get<UnitLocalDatasource>()); });
    sl.registerLazySingleton<CategoryLocalDatasource>(
        [] { return std::make_shared<CategoryLocalDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<CategoryRepository>(
        [] { return std::make_shared<CategoryRepository>(serviceLocator().get<CategoryLocalDatasource>()); });

    sl.registerLazySingleton<CharacteristicsLocalDatasource>(
        [] { return std::make_shared<CharacteristicsLocalDatasourceImpl>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<CharacteristicsRepository>([] {
        return std::make_shared<CharacteristicsRepositoryImpl>(serviceLocator().get<CharacteristicsLocalDatasource>());
    });
    sl.registerLazySingleton<SaveProductWithCharacteristicsUseCase>([] {
        return std::make_shared<SaveProductWithCharacteristicsUseCase>(serviceLocator().get<ProductRepository>(),
                                                                       serviceLocator().get<CharacteristicsRepository>());
    });
}
