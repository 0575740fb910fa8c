#pragma once

#include "core/navigation/home_state.h"
#include "core/state/cubit.h"

// The home shell's destinations, by sidebar position.
namespace HomeDestination {
enum : int {
    dashboard = 0,
    products = 1,
    characteristics = 2,
    suppliers = 3,
    stockReceipts = 4,
    pointOfSale = 5,
    salesHistory = 6,
    stockAdjustment = 7,
    adjustmentHistory = 8,
    reports = 9,
    settings = 10,
    stockTakes = 11,
    reorder = 12,
    purchaseOrders = 13,
};
inline constexpr int count = 14;
}  // namespace HomeDestination

// Which destination the shell shows, and the shortcut taken from the dashboard. Every
// operation is synchronous and emits at most one state. The records a shortcut carries
// are built by the dashboard, which knows both ends.
class HomeCubit : public Cubit<HomeState> {
public:
    HomeCubit();

    // Nothing when the index is already selected; otherwise drops any pending action.
    void navigate(int index);
    void clearAction();
    void selectEntry(CarriedRecord<StockEntryModel> entry);
    void selectSale(CarriedRecord<SaleModel> sale);
    void restock(CarriedRecord<ProductRef> product);
    void openProductList();
    void openProductsForCreate();
    void openStockEntryForCreate();
    void openNewSale();
    // The stock adjustment editor, with the stored draft of that id.
    void continueAdjustment(QString adjustmentId);

private:
    void navigateWith(int index, PageAction action);
};
