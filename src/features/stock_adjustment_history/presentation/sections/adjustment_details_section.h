#pragma once

#include "core/components/desktop_detail_dialog.h"
#include "features/stock_adjustment_history/data/models/adjustment_model.h"
#include "features/stock_adjustment_history/presentation/sections/adjustment_details_content.h"

#include <functional>

namespace stock_adjustment_history {

// The details of one adjustment as a side panel beside the table (wide layouts); closing
// it clears the selection.
class AdjustmentDetailsSection : public DesktopDetailPanel {
    Q_OBJECT
public:
    AdjustmentDetailsSection(const AdjustmentModel& adjustment, std::function<void()> clearSelection,
                             QWidget* parent = nullptr,
                             AdjustmentDetailsContent::ContinueEditing onContinueEditing = {});

    const AdjustmentModel& adjustment() const { return adjustment_; }

private:
    AdjustmentModel adjustment_;
};

}  // namespace stock_adjustment_history
