#pragma once

#include "features/stock_receipts/data/models/stock_entry_model.h"

#include <QList>
#include <QString>

#include <optional>

// The receipts list of the stock receipts page and the outcome of its writes. `entries` is
// always the holder's full list through `filter`; `page` and `pageSize` never change.
struct StockEntryState {
    StockEntryLoadStatus loadStatus = StockEntryLoadStatus::initial;
    QList<StockEntryModel> entries{};
    StockEntrySummary summary{};
    StockEntryFilter filter{};
    int page = 1;
    int totalCount = 0;
    int pageSize = 20;
    std::optional<SupplierRef> selectedSupplier{};
    std::optional<StockEntryModel> selectedEntry{};
    StockEntryActionStatus actionStatus = StockEntryActionStatus::idle;
    std::optional<QString> actionError{};
    std::optional<QString> loadError{};
};
