#pragma once

#include "core/components/desktop_detail_dialog.h"
#include "features/stock_adjustment_history/data/models/adjustment_model.h"
#include "features/stock_adjustment_history/presentation/sections/adjustment_details_content.h"

namespace stock_adjustment_history {

// The details of one adjustment as a modal dialog (narrow layouts). It shows the adjustment
// it was given; a reload of the history does not change it.
class AdjustmentDetailsDialog : public DesktopDetailDialog {
    Q_OBJECT
public:
    explicit AdjustmentDetailsDialog(const AdjustmentModel& adjustment, QWidget* parent = nullptr,
                                     AdjustmentDetailsContent::ContinueEditing onContinueEditing = {});

    const AdjustmentModel& adjustment() const { return adjustment_; }

private:
    AdjustmentModel adjustment_;
};

}  // namespace stock_adjustment_history
