#include "app/setup_service_locator.h"

#include "app/startup.h"
#include "app/startup_database_check.h"

#include <QCoreApplication>
#include <QMainWindow>

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/database/database_service.h"
#include "core/database/kept_totals_watch.h"
#include "core/dependency_injection/service_locator.h"
#include "core/navigation/label_requests.h"
#include "core/navigation/sale_refund_requests.h"
#include "core/navigation/supplier_sections.h"
#include "core/networking/backend_client.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/storage/app_paths_service.h"
#include "core/storage/storage_service.h"
#include "core/storage/theme_preference_service.h"
#include "core/sync/server_clock.h"
#include "core/sync/write_notice.h"
#include "core/widgets/sidebar/sidebar_cubit.h"
#include "core/widgets/sidebar/sidebar_preference_service.h"
#include "features/auth/data/datasources/auth_remote_datasource.h"
#include "features/auth/data/repositories/auth_repository.h"
#include "features/auth/presentation/cubit/auth_cubit.h"
#include "features/backup/data/datasources/backup_local_datasource.h"
#include "features/backup/data/repositories/backup_repository.h"
#include "features/backup/data/services/backup_file_service.h"
#include "features/backup/data/services/backup_preferences.h"
#include "features/backup/presentation/cubit/backup_cubit.h"
#include "features/backup/presentation/cubit/settings_backup_cubit.h"
#include "features/backup/presentation/services/backup_scheduler.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/characteristics/data/datasources/characteristics_local_datasource_impl.h"
#include "features/characteristics/data/repositories/characteristics_repository_impl.h"
#include "features/characteristics/presentation/cubit/characteristics_cubit.h"
#include "features/dashboard/data/datasources/dashboard_datasource.h"
#include "features/dashboard/data/repositories/dashboard_repository.h"
#include "features/labels/data/datasources/label_datasource.h"
#include "features/labels/presentation/dialogs/label_dialog.h"
#include "features/organization/data/datasources/organization_remote_datasource.h"
#include "features/organization/data/repositories/organization_repository.h"
#include "features/organization/presentation/cubit/organization_cubit.h"
#include "features/pos/data/datasources/held_carts_datasource.h"
#include "features/pos/data/datasources/pos_datasource.h"
#include "features/pos/presentation/cubit/pos_cubit.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"
#include "features/purchasing/data/datasources/purchase_order_datasource.h"
#include "features/purchasing/data/datasources/reorder_datasource.h"
#include "features/purchasing/presentation/widgets/supplier_orders_card.h"
#include "features/reports/data/datasources/inventory_valuation_local_datasource.h"
#include "features/reports/data/datasources/low_stock_local_datasource.h"
#include "features/reports/data/datasources/out_of_stock_local_datasource.h"
#include "features/reports/data/datasources/profit_report_local_datasource.h"
#include "features/reports/data/datasources/sales_report_local_datasource.h"
#include "features/reports/data/datasources/stock_adjustment_history_local_datasource.h"
#include "features/reports/data/datasources/stock_movement_local_datasource.h"
#include "features/reports/data/datasources/supplier_purchases_local_datasource.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "features/sale_history/presentation/widgets/counter_refund.h"
#include "features/settings/data/datasources/settings_local_datasource.h"
#include "features/settings/data/datasources/settings_remote_datasource.h"
#include "features/settings/data/repositories/settings_repository.h"
#include "features/settings/data/services/settings_preferences_service.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/shifts/data/datasources/shift_datasource.h"
#include "features/shop_server/data/services/shop_server_link.h"
#include "features/shop_server/data/sync/database_runner.h"
#include "features/shop_server/data/sync/sync_service.h"
#include "features/stock_adjustment/data/datasources/stock_adjustment_datasource.h"
#include "features/stock_adjustment_history/data/datasources/stock_adjustment_history_datasource.h"
#include "features/stock_receipts/data/datasources/stock_entry_datasource.h"
#include "features/stock_take/data/datasources/stock_take_datasource.h"
#include "features/suppliers/data/datasources/supplier_local_datasource.h"
#include "features/unit/data/datasources/unit_local_datasource.h"
#include "features/update/data/datasources/update_remote_datasource.h"
#include "features/update/data/repositories/update_repository.h"
#include "features/update/presentation/cubit/update_cubit.h"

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
        auto cubit =
            std::make_shared<SettingsCubit>(locator.get<ThemePreferenceService>(),
                                            locator.get<SettingsPreferencesService>(), repository, firstProfileName);
        // Another till's settings change the sync applied shows without a restart.
        if (locator.isRegistered<shop_server::SyncService>())
            QObject::connect(locator.get<shop_server::SyncService>().get(), &shop_server::SyncService::statusChanged,
                             cubit.get(), [held = cubit.get()] { held->takeShopSettings(); });
        return cubit;
    });

    sl.registerInstance<AppPathsService>(std::make_shared<AppPathsService>());
    // Held in a name: GCC 12 destroys temporaries in a co_await expression twice.
    const std::shared_ptr<AppPathsService> paths = sl.get<AppPathsService>();

    const std::optional<BackupSettings> backupSettings = sl.get<SettingsPreferencesService>()->loadBackup();
    const QString backupFolder = backupSettings ? backupSettings->backupFolder : QString();
    co_await StartupDatabaseCheck::run(paths, backupFolder, Startup::mainWindow());

    auto database = std::make_shared<DatabaseService>();
    co_await database->init(*paths);
    sl.registerInstance<DatabaseService>(database);
    sl.registerInstance<KeptTotalsWatch>(std::make_shared<KeptTotalsWatch>(database));

    sl.registerInstance<shop_server::ShopServerLinkStore>(std::make_shared<shop_server::ShopServerLinkStore>(
        paths->root() + QLatin1Char('/') + QLatin1String(shop_server::ShopServerLinkStore::kFileName)));
    auto sync =
        std::make_shared<shop_server::SyncService>(shop_server::databaseRunner(database), shop_server::tillApplier());
    // Its thread waits on the database worker: it stops while both are still there.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, sync.get(),
                     &shop_server::SyncService::stop);
    // Every write's events go at once; the notice comes on the database worker's thread.
    till_sync::setOnEventsCommitted([weak = std::weak_ptr<shop_server::SyncService>(sync)] {
        if (const auto service = weak.lock()) service->nudge();
    });
    sync->followNetwork();
    sync->reportClockTo(till_sync::ServerClock::instance());
    sl.registerInstance<shop_server::SyncService>(sync);

    auto storage = std::make_shared<StorageService>();
    co_await storage->init(*paths);
    sl.registerInstance<StorageService>(storage);

    sl.registerLazySingleton<ProductLocalDatasource>(
        [] { return std::make_shared<ProductLocalDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<UnitLocalDatasource>(
        [] { return std::make_shared<UnitLocalDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<CategoryLocalDatasource>(
        [] { return std::make_shared<CategoryLocalDatasource>(serviceLocator().get<DatabaseService>()); });

    sl.registerLazySingleton<SettingsLocalDatasource>(
        [] { return std::make_shared<SettingsLocalDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<SettingsRepository>([] {
        ServiceLocator& locator = serviceLocator();
        return std::make_shared<SettingsRepository>(locator.get<SettingsLocalDatasource>(),
                                                    locator.get<SettingsRemoteDatasource>(),
                                                    locator.get<SettingsPreferencesService>());
    });

    sl.registerLazySingleton<CharacteristicsLocalDatasource>(
        [] { return std::make_shared<CharacteristicsLocalDatasourceImpl>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<CharacteristicsRepository>([] {
        return std::make_shared<CharacteristicsRepositoryImpl>(serviceLocator().get<CharacteristicsLocalDatasource>());
    });
    // a new library state holder for every mounting of the library screen
    sl.registerFactory<characteristics::CharacteristicsCubit>([] {
        return std::make_shared<characteristics::CharacteristicsCubit>(
            serviceLocator().get<CharacteristicsRepository>());
    });
    sl.registerLazySingleton<SaveProductWithCharacteristicsUseCase>([] {
        return std::make_shared<SaveProductWithCharacteristicsUseCase>(
            serviceLocator().get<ProductLocalDatasource>(), serviceLocator().get<CharacteristicsRepository>());
    });

    sl.registerLazySingleton<BackupFileService>([] { return std::make_shared<BackupFileService>(); });
    sl.registerLazySingleton<BackupLocalDatasource>(
        [] { return std::make_shared<BackupLocalDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<BackupRepository>([] {
        ServiceLocator& locator = serviceLocator();
        return std::make_shared<BackupRepository>(locator.get<DatabaseService>(), locator.get<BackupLocalDatasource>(),
                                                  locator.get<BackupFileService>(),
                                                  locator.get<AppPathsService>()->cacheDir());
    });
    sl.registerLazySingleton<BackupPreferences>([] {
        ServiceLocator& locator = serviceLocator();
        return std::make_shared<BackupPreferences>(locator.get<DatabaseService>(),
                                                   locator.get<SettingsPreferencesService>(),
                                                   locator.get<ThemePreferenceService>());
    });
    sl.registerLazySingleton<BackupCubit>([] {
        ServiceLocator& locator = serviceLocator();
        auto cubit = makeSettingsBackupCubit(locator.get<BackupRepository>(), locator.get<SettingsCubit>());
        cubit->setPreferences(locator.get<BackupPreferences>());
        return cubit;
    });
    // Start-up starts it; it looks at the schedule only once the settings are read.
    sl.registerLazySingleton<BackupScheduler>([] {
        ServiceLocator& locator = serviceLocator();
        return std::make_shared<BackupScheduler>(locator.get<BackupCubit>(),
                                                 settingsAreRead(locator.get<SettingsCubit>()));
    });

    // Adjustment history: the page builds its own holder over the data source.
    sl.registerLazySingleton<stock_adjustment_history::StockAdjustmentHistoryDatasource>([] {
        return std::make_shared<stock_adjustment_history::StockAdjustmentHistoryDatasource>(
            serviceLocator().get<DatabaseService>());
    });

    // Stock adjustment editor
    sl.registerLazySingleton<stock_adjustment::StockAdjustmentDatasource>([] {
        return std::make_shared<stock_adjustment::StockAdjustmentDatasource>(serviceLocator().get<DatabaseService>());
    });

    sl.registerLazySingleton<purchasing::ReorderDatasource>(
        [] { return std::make_shared<purchasing::ReorderDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<purchasing::PurchaseOrderDatasource>(
        [] { return std::make_shared<purchasing::PurchaseOrderDatasource>(serviceLocator().get<DatabaseService>()); });
    // A supplier's details list its purchase orders.
    SupplierSections::setMaker([](const QString& supplierId) -> QWidget* {
        return new purchasing::SupplierOrdersCard(serviceLocator().get<purchasing::PurchaseOrderDatasource>(),
                                                  supplierId);
    });
    sl.registerLazySingleton<stock_take::StockTakeDatasource>(
        [] { return std::make_shared<stock_take::StockTakeDatasource>(serviceLocator().get<DatabaseService>()); });

    sl.registerLazySingleton<SupplierLocalDatasource>(
        [] { return std::make_shared<SupplierLocalDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<StockEntryDatasource>(
        [] { return std::make_shared<StockEntryDatasource>(serviceLocator().get<DatabaseService>()); });

    // Labels, asked for by the products page and a receipt's details.
    sl.registerLazySingleton<labels::LabelDatasource>([] {
        return std::make_shared<labels::LabelDatasource>(serviceLocator().get<DatabaseService>(),
                                                         serviceLocator().get<ProductLocalDatasource>());
    });
    LabelRequests::setOpener(
        [](QWidget* parent, QList<LabelRequest> requests) { labels::LabelDialog::show(parent, std::move(requests)); });

    // Sales history
    sl.registerLazySingleton<SaleHistoryDatasource>(
        [] { return std::make_shared<SaleHistoryDatasource>(serviceLocator().get<DatabaseService>()); });
    SaleRefundRequests::setOpener([](QWidget* parent, QString saleId) {
        return sale_history::refundFromCounter(parent, serviceLocator().get<SaleHistoryDatasource>(),
                                               std::move(saleId));
    });

    // Dashboard: the page builds its own DashboardCubit from the repository.
    sl.registerLazySingleton<dashboard::DashboardDatasource>(
        [] { return std::make_shared<dashboard::DashboardDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<dashboard::DashboardRepository>([] {
        return std::make_shared<dashboard::DashboardRepository>(serviceLocator().get<dashboard::DashboardDatasource>());
    });

    // Reports: one data source per report; the screens build the holders over it.
    sl.registerLazySingleton<reports::SalesReportLocalDatasource>(
        [] { return std::make_shared<reports::SalesReportLocalDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<reports::ProfitReportLocalDatasource>(
        [] { return std::make_shared<reports::ProfitReportLocalDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<reports::InventoryValuationLocalDatasource>([] {
        return std::make_shared<reports::InventoryValuationLocalDatasource>(serviceLocator().get<DatabaseService>());
    });
    sl.registerLazySingleton<reports::LowStockLocalDatasource>(
        [] { return std::make_shared<reports::LowStockLocalDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<reports::OutOfStockLocalDatasource>(
        [] { return std::make_shared<reports::OutOfStockLocalDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<reports::StockMovementLocalDatasource>([] {
        return std::make_shared<reports::StockMovementLocalDatasource>(serviceLocator().get<DatabaseService>());
    });
    sl.registerLazySingleton<reports::SupplierPurchasesLocalDatasource>([] {
        return std::make_shared<reports::SupplierPurchasesLocalDatasource>(serviceLocator().get<DatabaseService>());
    });
    sl.registerLazySingleton<reports::ReportsStockAdjustmentHistoryLocalDatasource>([] {
        return std::make_shared<reports::ReportsStockAdjustmentHistoryLocalDatasource>(
            serviceLocator().get<DatabaseService>());
    });

    // Point of sale: one PosCubit over the data source and the settings repository.
    sl.registerLazySingleton<PosDatasource>(
        [] { return std::make_shared<PosDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<pos::HeldCartsDatasource>(
        [] { return std::make_shared<pos::HeldCartsDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<shifts::ShiftDatasource>(
        [] { return std::make_shared<shifts::ShiftDatasource>(serviceLocator().get<DatabaseService>()); });
    sl.registerLazySingleton<PosCubit>([] {
        return std::make_shared<PosCubit>(serviceLocator().get<PosDatasource>(),
                                          serviceLocator().get<SettingsRepository>());
    });

    // The account session: one data source and repository for the process; the root view
    // takes the one AuthCubit from the factory. Sign-out also forgets the cached organisation.
    sl.registerLazySingleton<auth::AuthRemoteDatasource>([] { return std::make_shared<auth::AuthRemoteDatasource>(); });
    sl.registerLazySingleton<auth::AuthRepository>(
        [] { return std::make_shared<auth::AuthRepository>(serviceLocator().get<auth::AuthRemoteDatasource>()); });
    sl.registerFactory<auth::AuthCubit>([] {
        auto preferences = serviceLocator().get<SettingsPreferencesService>();
        auth::AuthLocalCache cache{[preferences] { preferences->clearActiveOrganization(); },
                                   [preferences] { preferences->clearBusinessSyncState(); }};
        return std::make_shared<auth::AuthCubit>(serviceLocator().get<auth::AuthRepository>(), std::move(cache));
    });

    // Organisation bootstrap and update check: one state holder per gate, the update
    // check's published row kept by its repository for the whole process.
    sl.registerLazySingleton<OrganizationRemoteDatasource>(
        [] { return std::make_shared<OrganizationRemoteDatasource>(); });
    sl.registerLazySingleton<OrganizationRepository>(
        [] { return std::make_shared<OrganizationRepository>(serviceLocator().get<OrganizationRemoteDatasource>()); });
    sl.registerFactory<OrganizationCubit>([] {
        return std::make_shared<OrganizationCubit>(serviceLocator().get<SettingsPreferencesService>(),
                                                   serviceLocator().get<OrganizationRepository>());
    });
    sl.registerLazySingleton<UpdateRemoteDatasource>([] { return std::make_shared<UpdateRemoteDatasource>(); });
    sl.registerLazySingleton<UpdateRepository>(
        [] { return std::make_shared<UpdateRepository>(serviceLocator().get<UpdateRemoteDatasource>()); });
    sl.registerFactory<UpdateCubit>(
        [] { return std::make_shared<UpdateCubit>(serviceLocator().get<UpdateRepository>()); });

    sl.registerInstance<SidebarPreferenceService>(std::make_shared<SidebarPreferenceService>());
    sl.registerLazySingleton<SidebarCubit>(
        [] { return std::make_shared<SidebarCubit>(serviceLocator().get<SidebarPreferenceService>()); });
}
