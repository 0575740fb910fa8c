#include "features/stock_adjustment/presentation/cubit/stock_adjustment_state.h"

namespace stock_adjustment {

StockAdjustmentLoaded StockAdjustmentLoaded::copyWith(const StockAdjustmentLoadedChanges& changes) const {
    StockAdjustmentLoaded next = *this;
    if (changes.adjustment) next.adjustment = *changes.adjustment;
    if (changes.isSaving) next.isSaving = *changes.isSaving;
    if (changes.isDraftSaved) next.isDraftSaved = *changes.isDraftSaved;
    if (changes.isStoredDraft) next.isStoredDraft = *changes.isStoredDraft;
    if (changes.selectedRowId) next.selectedRowId = changes.selectedRowId;
    if (changes.showCompleteDialog) next.showCompleteDialog = *changes.showCompleteDialog;
    if (changes.successMessage) next.successMessage = changes.successMessage;
    if (changes.errorMessage) next.errorMessage = changes.errorMessage;
    if (changes.clearSelectedRow) next.selectedRowId.reset();
    if (changes.clearSuccessMessage) next.successMessage.reset();
    if (changes.clearErrorMessage) next.errorMessage.reset();
    return next;
}

}  // namespace stock_adjustment
