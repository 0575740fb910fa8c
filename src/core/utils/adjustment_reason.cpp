#include "core/utils/adjustment_reason.h"

#include <array>

namespace {

constexpr std::array<AdjustmentReason, 9> kEveryReason = {
    AdjustmentReason::inventoryCount, AdjustmentReason::damaged, AdjustmentReason::expired,
    AdjustmentReason::lost,           AdjustmentReason::theft,   AdjustmentReason::correction,
    AdjustmentReason::sample,         AdjustmentReason::other,   AdjustmentReason::stockCount};

}  // namespace

QString adjustmentReasonName(AdjustmentReason reason) {
    switch (reason) {
    case AdjustmentReason::inventoryCount: return QStringLiteral("inventoryCount");
    case AdjustmentReason::damaged: return QStringLiteral("damaged");
    case AdjustmentReason::expired: return QStringLiteral("expired");
    case AdjustmentReason::lost: return QStringLiteral("lost");
    case AdjustmentReason::theft: return QStringLiteral("theft");
    case AdjustmentReason::correction: return QStringLiteral("correction");
    case AdjustmentReason::sample: return QStringLiteral("sample");
    case AdjustmentReason::other: return QStringLiteral("other");
    case AdjustmentReason::stockCount: return QStringLiteral("stockCount");
    }
    return {};
}

std::optional<AdjustmentReason> adjustmentReasonFromName(const QString& text) {
    for (AdjustmentReason reason : kEveryReason)
        if (adjustmentReasonName(reason) == text) return reason;
    return std::nullopt;
}
