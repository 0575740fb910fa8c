#pragma once

#include <QString>

#include <array>
#include <optional>

namespace stock_adjustment_history {

// The stored state of an adjustment; this order is the status filter's.
enum class AdjustmentStatus { completed, draft, cancelled };

inline constexpr std::array<AdjustmentStatus, 3> allAdjustmentStatuses{
    AdjustmentStatus::completed, AdjustmentStatus::draft, AdjustmentStatus::cancelled};

QString name(AdjustmentStatus status);
// "Completed", "Draft", "Cancelled" in English, in the current language.
QString label(AdjustmentStatus status);
// Exact, case-sensitive match of the stored name; none otherwise.
std::optional<AdjustmentStatus> adjustmentStatusFromName(const QString& text);

}  // namespace stock_adjustment_history
