#pragma once

#include "features/stock_adjustment/data/models/stock_adjustment_model.h"

#include <QString>

#include <optional>
#include <variant>

namespace stock_adjustment {

struct StockAdjustmentLoadedChanges;

// Before initialize: the views show nothing.
struct StockAdjustmentInitial {};

// The editor. No value equality: every emitted state reaches the views.
struct StockAdjustmentLoaded {
    StockAdjustmentModel adjustment{};
    bool isSaving = false;
    bool isDraftSaved = false;
    // The adjustment is a draft read from the store: saving the draft writes it back.
    bool isStoredDraft = false;
    std::optional<QString> selectedRowId{};
    bool showCompleteDialog = false;
    std::optional<QString> successMessage{};  // shown once, then cleared
    std::optional<QString> errorMessage{};    // shown once, then cleared

    // A clear flag wins over a value given beside it.
    StockAdjustmentLoaded copyWith(const StockAdjustmentLoadedChanges& changes) const;
};

struct StockAdjustmentLoadedChanges {
    std::optional<StockAdjustmentModel> adjustment{};
    std::optional<bool> isSaving{};
    std::optional<bool> isDraftSaved{};
    std::optional<bool> isStoredDraft{};
    std::optional<QString> selectedRowId{};
    std::optional<bool> showCompleteDialog{};
    std::optional<QString> successMessage{};
    std::optional<QString> errorMessage{};
    bool clearSelectedRow = false;
    bool clearSuccessMessage = false;
    bool clearErrorMessage = false;
};

using StockAdjustmentState = std::variant<StockAdjustmentInitial, StockAdjustmentLoaded>;

}  // namespace stock_adjustment
