#pragma once

#include "features/product/domain/entities/product_ref.h"
#include "features/sale_history/data/models/sale_model.h"
#include "features/stock_receipts/data/models/stock_entry_model.h"

#include <QString>

#include <optional>

// A dashboard shortcut's work, left for the destination's screen to perform once.
enum class PageAction { none, selectStockEntry, selectSale, restock, productList, createProduct, createStockEntry, newSale };

// "PageAction.createProduct"
QString toString(PageAction action);

// The shell's selected destination (0 to 10) and its pending action. States are not
// compared: every emitted state reaches the listeners.
struct HomeState {
    enum class Kind { HomeInitial, NavigateState };

    Kind kind = Kind::HomeInitial;
    int index = 0;
    PageAction action = PageAction::none;
    std::optional<ProductRef> restockProduct{};  // only with restock
    std::optional<StockEntryModel> stockEntry{}; // only with selectStockEntry
    std::optional<SaleModel> sale{};             // only with selectSale
};
