#include "app/destinations.h"

#include "core/dependency_injection/service_locator.h"
#include "core/navigation/home_state.h"
#include "features/backup/presentation/sections/backup_section.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/characteristics/presentation/cubit/characteristics_cubit.h"
#include "features/characteristics/presentation/screens/categories_screen.h"
#include "features/dashboard/presentation/screens/dashboard_screen.h"
#include "features/home/presentation/screens/home_screen.h"
#include "features/pos/presentation/screens/pos_screen.h"
#include "features/product/presentation/screens/product_screen.h"
#include "features/purchasing/presentation/screens/purchase_orders_screen.h"
#include "features/purchasing/presentation/screens/reorder_screen.h"
#include "features/reports/presentation/screens/reports_screen.h"
#include "features/sale_history/presentation/screens/sales_history_screen.h"
#include "features/settings/presentation/screens/settings_body.h"
#include "features/shop_server/presentation/sections/shop_server_section.h"
#include "features/stock_adjustment/presentation/screens/stock_adjustment_page.h"
#include "features/stock_adjustment_history/presentation/screens/stock_adjustment_history.h"
#include "features/stock_receipts/presentation/screens/stock_entry_screen.h"
#include "features/stock_take/presentation/screens/stock_take_screen.h"
#include "features/suppliers/presentation/screens/supplier_screen.h"
#include "features/unit/data/datasources/unit_local_datasource.h"

void registerDestinations() {
    HomeScreen::setScreenFactory([](int index, const std::shared_ptr<HomeCubit>& home) -> QWidget* {
        switch (index) {
        case 0: return new dashboard::DashboardScreen(home);
        case 1: return new ProductScreen(home);
        case 2:
            return new characteristics::CategoriesScreen(serviceLocator().get<characteristics::CharacteristicsCubit>(),
                                                         serviceLocator().get<CategoryLocalDatasource>(),
                                                         serviceLocator().get<UnitLocalDatasource>());
        case 3: return new SupplierScreen;
        case 4: return new StockEntryScreen(home);
        case 5: return new pos::PosScreen(home);
        case 6: return new sale_history::SalesHistoryScreen(home);
        case 7: return new stock_adjustment::StockAdjustmentPage(home);
        case 8: return new stock_adjustment_history::StockAdjustmentHistory(home);
        case 9: return new reports::ReportsScreen();
        case 10: return new settings::SettingsBody(&backup::makeBackupCard, &shop_server::makeShopServerCard);
        case 11: return new stock_take::StockTakeScreen;
        case 12: return new purchasing::ReorderScreen;
        case 13: return new purchasing::PurchaseOrdersScreen;
        default: return nullptr;  // not built yet: the shell shows the destination's empty page
        }
    });
}
