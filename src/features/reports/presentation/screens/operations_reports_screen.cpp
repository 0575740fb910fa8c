#include "features/reports/presentation/screens/operations_reports_screen.h"

#include "core/dependency_injection/service_locator.h"
#include "features/reports/presentation/cubit/stock_adjustment_history_cubit.h"
#include "features/reports/presentation/cubit/supplier_purchases_cubit.h"
#include "features/reports/presentation/screens/stock_adjustment_history_screen.h"
#include "features/reports/presentation/screens/supplier_purchases_screen.h"

namespace reports {

namespace {

QList<QWidget*> buildPages() {
    auto& registry = serviceLocator();
    return {
        new SupplierPurchasesScreen(
            std::make_shared<SupplierPurchasesCubit>(registry.get<SupplierPurchasesLocalDatasource>()),
            registry.get<SupplierPurchasesLocalDatasource>()),
        new StockAdjustmentHistoryScreen(std::make_shared<StockAdjustmentHistoryCubit>(
            registry.get<ReportsStockAdjustmentHistoryLocalDatasource>())),
    };
}

}  // namespace

OperationsReportsScreen::OperationsReportsScreen(QWidget* parent)
    : ReportSubHub({QStringLiteral("reports.operationsNav.supplierPurchases"),
                    QStringLiteral("reports.operationsNav.stockAdjustments")},
                   buildPages(), parent) {
    setObjectName(QStringLiteral("OperationsReportsScreen"));
}

SupplierPurchasesScreen* OperationsReportsScreen::supplierPurchasesScreen() const {
    return static_cast<SupplierPurchasesScreen*>(page(supplierPurchases));
}
StockAdjustmentHistoryScreen* OperationsReportsScreen::stockAdjustmentHistoryScreen() const {
    return static_cast<StockAdjustmentHistoryScreen*>(page(stockAdjustments));
}

}  // namespace reports
