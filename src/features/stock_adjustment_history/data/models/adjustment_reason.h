#pragma once

#include "core/utils/adjustment_reason.h"

#include <QString>

#include <array>
#include <optional>

namespace stock_adjustment_history {

using ::AdjustmentReason;
using ::adjustmentReasonFromName;

// The order the history's filter offers them in.
inline constexpr std::array<AdjustmentReason, 9> allAdjustmentReasons{
    AdjustmentReason::damaged, AdjustmentReason::inventoryCount, AdjustmentReason::correction,
    AdjustmentReason::expired, AdjustmentReason::theft,          AdjustmentReason::lost,
    AdjustmentReason::sample,  AdjustmentReason::other,          AdjustmentReason::stockCount};

// The stored value name ("inventoryCount").
inline QString name(AdjustmentReason reason) { return adjustmentReasonName(reason); }
// The display label ("Inventory Count" in English), in the current language.
QString label(AdjustmentReason reason);

}  // namespace stock_adjustment_history
