#include "core/navigation/home_cubit.h"

QString toString(PageAction action) {
    const char* name = "none";
    switch (action) {
    case PageAction::none: name = "none"; break;
    case PageAction::selectStockEntry: name = "selectStockEntry"; break;
    case PageAction::selectSale: name = "selectSale"; break;
    case PageAction::restock: name = "restock"; break;
    case PageAction::productList: name = "productList"; break;
    case PageAction::createProduct: name = "createProduct"; break;
    case PageAction::createStockEntry: name = "createStockEntry"; break;
    case PageAction::newSale: name = "newSale"; break;
    case PageAction::continueAdjustment: name = "continueAdjustment"; break;
    }
    return QStringLiteral("PageAction.") + QLatin1String(name);
}

HomeCubit::HomeCubit() : Cubit(HomeState{}) {}

void HomeCubit::navigateWith(int index, PageAction action) {
    HomeState next;
    next.kind = HomeState::Kind::NavigateState;
    next.index = index;
    next.action = action;
    emit(std::move(next));
}

void HomeCubit::navigate(int index) {
    if (index == state().index) return;
    navigateWith(index, PageAction::none);
}

void HomeCubit::clearAction() { navigateWith(state().index, PageAction::none); }

void HomeCubit::selectEntry(CarriedRecord<StockEntryModel> entry) {
    HomeState next;
    next.kind = HomeState::Kind::NavigateState;
    next.index = HomeDestination::stockReceipts;
    next.action = PageAction::selectStockEntry;
    next.stockEntry = std::move(entry);
    emit(std::move(next));
}

void HomeCubit::selectSale(CarriedRecord<SaleModel> sale) {
    HomeState next;
    next.kind = HomeState::Kind::NavigateState;
    next.index = HomeDestination::salesHistory;
    next.action = PageAction::selectSale;
    next.sale = std::move(sale);
    emit(std::move(next));
}

void HomeCubit::restock(CarriedRecord<ProductRef> product) {
    HomeState next;
    next.kind = HomeState::Kind::NavigateState;
    next.index = HomeDestination::stockReceipts;
    next.action = PageAction::restock;
    next.restockProduct = std::move(product);
    emit(std::move(next));
}

void HomeCubit::openProductList() { navigateWith(HomeDestination::products, PageAction::productList); }
void HomeCubit::openProductsForCreate() { navigateWith(HomeDestination::products, PageAction::createProduct); }
void HomeCubit::openStockEntryForCreate() {
    navigateWith(HomeDestination::stockReceipts, PageAction::createStockEntry);
}
void HomeCubit::openNewSale() { navigateWith(HomeDestination::pointOfSale, PageAction::newSale); }

void HomeCubit::continueAdjustment(QString adjustmentId) {
    HomeState next;
    next.kind = HomeState::Kind::NavigateState;
    next.index = HomeDestination::stockAdjustment;
    next.action = PageAction::continueAdjustment;
    next.adjustmentId = std::move(adjustmentId);
    emit(std::move(next));
}
