#pragma once

#include <QString>

#include <array>
#include <optional>

// The editor's own enumerations. The adjustment history declares namesakes in another
// order, so the two meet only through the stored value names, never the index.
namespace StockAdjustment {

enum class AdjustmentReason { inventoryCount, damaged, expired, lost, theft, correction, sample, other, stockCount };

// The reasons a person chooses from; stockCount is written only by posting a stock take.

inline constexpr std::array<AdjustmentReason, 8> kAdjustmentReasons = {
    AdjustmentReason::inventoryCount, AdjustmentReason::damaged,    AdjustmentReason::expired, AdjustmentReason::lost,
    AdjustmentReason::theft,          AdjustmentReason::correction, AdjustmentReason::sample,  AdjustmentReason::other};

// The stored value name ("inventoryCount").
QString name(AdjustmentReason reason);
// The fixed English display label ("Inventory Count"), shown in every language.
QString label(AdjustmentReason reason);
std::optional<AdjustmentReason> reasonFromName(const QString& name);

enum class AdjustmentStatus { draft, completed, cancelled };

QString name(AdjustmentStatus status);
QString label(AdjustmentStatus status);

}  // namespace StockAdjustment
