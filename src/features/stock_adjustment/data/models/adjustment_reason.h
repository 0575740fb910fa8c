#pragma once

#include "core/utils/adjustment_reason.h"

#include <QString>

#include <array>
#include <optional>

// The editor's enumerations.
namespace stock_adjustment {

using ::AdjustmentReason;

// The reasons a person chooses from; stockCount is written only by posting a stock take.

inline constexpr std::array<AdjustmentReason, 8> kAdjustmentReasons = {
    AdjustmentReason::inventoryCount, AdjustmentReason::damaged,    AdjustmentReason::expired, AdjustmentReason::lost,
    AdjustmentReason::theft,          AdjustmentReason::correction, AdjustmentReason::sample,  AdjustmentReason::other};

// The stored value name ("inventoryCount").
inline QString name(AdjustmentReason reason) { return adjustmentReasonName(reason); }
// The fixed English display label ("Inventory Count"), shown in every language.
QString label(AdjustmentReason reason);
inline std::optional<AdjustmentReason> reasonFromName(const QString& name) { return adjustmentReasonFromName(name); }

enum class AdjustmentStatus { draft, completed, cancelled };

QString name(AdjustmentStatus status);
QString label(AdjustmentStatus status);

}  // namespace stock_adjustment
