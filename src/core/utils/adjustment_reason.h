#pragma once

#include <QString>

#include <optional>

// Why stock was changed by hand: the editor writes it, the history and the stock take read
// it. Files and events hold the reason's name, never its value, so the members' order is
// free to change.
enum class AdjustmentReason { inventoryCount, damaged, expired, lost, theft, correction, sample, other, stockCount };

// The stored name ("inventoryCount").
QString adjustmentReasonName(AdjustmentReason reason);
// The reason whose stored name equals the text exactly (case-sensitive); none otherwise.
std::optional<AdjustmentReason> adjustmentReasonFromName(const QString& text);
