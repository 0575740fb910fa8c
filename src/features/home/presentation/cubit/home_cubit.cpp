#include "features/home/presentation/cubit/home_cubit.h"

#include "features/dashboard/data/models/low_stock_product.h"
#include "features/dashboard/data/models/recent_sale.h"
#include "features/dashboard/data/models/recent_stock_entry.h"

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

void HomeCubit::selectEntry(const RecentStockEntryRef& entry) {
    StockEntryModel model;
    model.id = entry.stockEntryId;
    model.supplier = entry.supplier;
    model.receiptDate = entry.receiptDate;
    for (const RecentStockEntryLineRef& line : entry.lines) {
        StockEntryLineModel copy;
        copy.id = line.lineId;
        copy.product = line.product;
        copy.quantity = line.quantity;
        copy.costPrice = line.costPrice;
        model.lines.append(copy);
    }
    HomeState next;
    next.kind = HomeState::Kind::NavigateState;
    next.index = HomeDestination::stockReceipts;
    next.action = PageAction::selectStockEntry;
    next.stockEntry = std::move(model);
    emit(std::move(next));
}

void HomeCubit::selectSale(const RecentSaleRef& sale) {
    SaleModel model;
    model.saleId = sale.saleId;
    model.createdAt = sale.createdAt;
    model.cashierName = sale.cashierName;
    model.totalAmount = sale.totalAmount;
    model.status = sale.status;
    model.paymentMethod = sale.paymentMethod;
    model.subtotal = sale.subtotal;
    model.discountAmount = sale.discountAmount;
    model.taxEnabled = sale.taxEnabled;
    model.taxPercentage = sale.taxPercentage;
    model.taxAmount = sale.taxAmount;
    for (const RecentSaleItemRef& item : sale.items)
        model.items.append(SaleItemModel{item.saleItemId, item.product, static_cast<int>(item.quantity), item.sellingPrice});
    HomeState next;
    next.kind = HomeState::Kind::NavigateState;
    next.index = HomeDestination::salesHistory;
    next.action = PageAction::selectSale;
    next.sale = std::move(model);
    emit(std::move(next));
}

void HomeCubit::restock(const LowStockProductRef& product) {
    HomeState next;
    next.kind = HomeState::Kind::NavigateState;
    next.index = HomeDestination::stockReceipts;
    next.action = PageAction::restock;
    next.restockProduct = ProductRef{product.id, product.name, std::nullopt};
    emit(std::move(next));
}

void HomeCubit::openProductList() { navigateWith(HomeDestination::products, PageAction::productList); }
void HomeCubit::openProductsForCreate() { navigateWith(HomeDestination::products, PageAction::createProduct); }
void HomeCubit::openStockEntryForCreate() { navigateWith(HomeDestination::stockReceipts, PageAction::createStockEntry); }
void HomeCubit::openNewSale() { navigateWith(HomeDestination::pointOfSale, PageAction::newSale); }
