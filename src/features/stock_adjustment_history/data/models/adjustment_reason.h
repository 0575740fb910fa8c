#pragma once

#include <QString>

#include <array>
#include <optional>

namespace AdjustmentHistory {

// Why stock was changed by hand, as the history reads it back from its stored name. The
// editor has an enumeration of the same name in another order; the two meet only through
// the stored names.
enum class AdjustmentReason { damaged, inventoryCount, correction, expired, theft, lost, sample, other, stockCount };

inline constexpr std::array<AdjustmentReason, 9> allAdjustmentReasons{
    AdjustmentReason::damaged, AdjustmentReason::inventoryCount, AdjustmentReason::correction,
    AdjustmentReason::expired, AdjustmentReason::theft,          AdjustmentReason::lost,
    AdjustmentReason::sample,  AdjustmentReason::other,          AdjustmentReason::stockCount};

// The stored value name ("inventoryCount").
QString name(AdjustmentReason reason);
// The display label ("Inventory Count" in English), in the current language.
QString label(AdjustmentReason reason);
// The reason whose name equals the text exactly (case-sensitive); none otherwise.
std::optional<AdjustmentReason> adjustmentReasonFromName(const QString& text);

}  // namespace AdjustmentHistory
