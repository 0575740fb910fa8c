#include "features/stock_adjustment_history/presentation/sections/adjustment_details_section.h"

#include "features/stock_adjustment_history/presentation/sections/adjustment_details_content.h"

namespace stock_adjustment_history {

AdjustmentDetailsSection::AdjustmentDetailsSection(const AdjustmentModel& adjustment,
                                                   std::function<void()> clearSelection, QWidget* parent,
                                                   AdjustmentDetailsContent::ContinueEditing onContinueEditing)
    : DesktopDetailPanel(AdjustmentDetailsContent::build(adjustment, parent, std::move(onContinueEditing)),
                         std::move(clearSelection), QString(), parent),
      adjustment_(adjustment) {}

}  // namespace stock_adjustment_history
