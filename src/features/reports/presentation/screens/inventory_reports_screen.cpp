#include "features/reports/presentation/screens/inventory_reports_screen.h"

#include "core/dependency_injection/service_locator.h"
#include "features/reports/presentation/cubit/inventory_valuation_cubit.h"
#include "features/reports/presentation/cubit/low_stock_cubit.h"
#include "features/reports/presentation/cubit/out_of_stock_cubit.h"
#include "features/reports/presentation/cubit/stock_movement_cubit.h"
#include "features/reports/presentation/screens/inventory_valuation_screen.h"
#include "features/reports/presentation/screens/low_stock_screen.h"
#include "features/reports/presentation/screens/out_of_stock_screen.h"
#include "features/reports/presentation/screens/stock_movement_screen.h"

namespace reports {

namespace {

QList<QWidget*> buildPages() {
    auto& registry = serviceLocator();
    return {
        new InventoryValuationScreen(
            std::make_shared<InventoryValuationCubit>(registry.get<InventoryValuationLocalDatasource>()),
            registry.get<InventoryValuationLocalDatasource>()),
        new LowStockScreen(std::make_shared<LowStockCubit>(registry.get<LowStockLocalDatasource>()),
                           registry.get<LowStockLocalDatasource>()),
        new OutOfStockScreen(std::make_shared<OutOfStockCubit>(registry.get<OutOfStockLocalDatasource>()),
                             registry.get<OutOfStockLocalDatasource>()),
        new StockMovementScreen(std::make_shared<StockMovementCubit>(registry.get<StockMovementLocalDatasource>())),
    };
}

}  // namespace

InventoryReportsScreen::InventoryReportsScreen(QWidget* parent)
    : ReportSubHub(
          {QStringLiteral("reports.inventoryNav.valuation"), QStringLiteral("reports.inventoryNav.lowStock"),
           QStringLiteral("reports.inventoryNav.outOfStock"), QStringLiteral("reports.inventoryNav.stockMovement")},
          buildPages(), parent) {
    setObjectName(QStringLiteral("InventoryReportsScreen"));
}

InventoryValuationScreen* InventoryReportsScreen::valuationScreen() const {
    return static_cast<InventoryValuationScreen*>(page(valuation));
}
LowStockScreen* InventoryReportsScreen::lowStockScreen() const { return static_cast<LowStockScreen*>(page(lowStock)); }
OutOfStockScreen* InventoryReportsScreen::outOfStockScreen() const {
    return static_cast<OutOfStockScreen*>(page(outOfStock));
}
StockMovementScreen* InventoryReportsScreen::stockMovementScreen() const {
    return static_cast<StockMovementScreen*>(page(stockMovement));
}

}  // namespace reports
