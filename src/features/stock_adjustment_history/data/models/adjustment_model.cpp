#include "features/stock_adjustment_history/data/models/adjustment_model.h"

namespace stock_adjustment_history {

QString reasonName(const AdjustmentModel& adjustment) {
    return adjustment.reason ? name(*adjustment.reason) : adjustment.unknownReason;
}

QString reasonLabel(const AdjustmentModel& adjustment) {
    return adjustment.reason ? label(*adjustment.reason) : adjustment.unknownReason;
}

}  // namespace stock_adjustment_history
