#include "features/stock_adjustment_history/presentation/dialogs/adjustment_details_dialog.h"

#include "features/stock_adjustment_history/presentation/sections/adjustment_details_content.h"

namespace stock_adjustment_history {

AdjustmentDetailsDialog::AdjustmentDetailsDialog(const AdjustmentModel& adjustment, QWidget* parent,
                                                 AdjustmentDetailsContent::ContinueEditing onContinueEditing)
    : DesktopDetailDialog(AdjustmentDetailsContent::build(adjustment, parent, std::move(onContinueEditing)), QString(),
                          parent),
      adjustment_(adjustment) {
    setBarrierDismissible(true);
}

}  // namespace stock_adjustment_history
