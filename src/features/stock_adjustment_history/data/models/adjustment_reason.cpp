#include "features/stock_adjustment_history/data/models/adjustment_reason.h"

#include "core/localization/localization.h"

namespace stock_adjustment_history {

QString label(AdjustmentReason reason) {
    switch (reason) {
    case AdjustmentReason::damaged: return trKey("stockAdjustments.historyLabels.damaged");
    case AdjustmentReason::inventoryCount: return trKey("stockAdjustments.historyLabels.inventoryCount");
    case AdjustmentReason::correction: return trKey("stockAdjustments.historyLabels.correction");
    case AdjustmentReason::expired: return trKey("stockAdjustments.historyLabels.expired");
    case AdjustmentReason::theft: return trKey("stockAdjustments.historyLabels.theft");
    case AdjustmentReason::lost: return trKey("stockAdjustments.historyLabels.lost");
    case AdjustmentReason::sample: return trKey("stockAdjustments.historyLabels.sample");
    case AdjustmentReason::other: return trKey("stockAdjustments.historyLabels.other");
    case AdjustmentReason::stockCount: return trKey("stockAdjustments.historyLabels.stockCount");
    }
    return {};
}

}  // namespace stock_adjustment_history
