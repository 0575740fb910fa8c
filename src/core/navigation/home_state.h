#pragma once

#include "core/navigation/carried_record.h"

#include <QString>

// The features' records that a shortcut carries; the shell never reads them.
struct ProductRef;
struct SaleModel;
struct StockEntryModel;

// A dashboard shortcut's work, left for the destination's screen to perform once.
enum class PageAction {
    none,
    selectStockEntry,
    selectSale,
    restock,
    productList,
    createProduct,
    createStockEntry,
    newSale,
    continueAdjustment
};

// "PageAction.createProduct"
QString toString(PageAction action);

// The shell's selected destination (0 to 10) and its pending action. States are not
// compared: every emitted state reaches the listeners.
struct HomeState {
    enum class Kind { HomeInitial, NavigateState };

    Kind kind = Kind::HomeInitial;
    int index = 0;
    PageAction action = PageAction::none;
    CarriedRecord<ProductRef> restockProduct{};   // only with restock
    CarriedRecord<StockEntryModel> stockEntry{};  // only with selectStockEntry
    CarriedRecord<SaleModel> sale{};              // only with selectSale
    QString adjustmentId;                         // only with continueAdjustment
};
