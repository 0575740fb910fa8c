#include "features/stock_adjustment_history/data/models/adjustment_reason.h"

namespace AdjustmentHistory {

QString name(AdjustmentReason reason) {
    switch (reason) {
    case AdjustmentReason::damaged: return QStringLiteral("damaged");
    case AdjustmentReason::inventoryCount: return QStringLiteral("inventoryCount");
    case AdjustmentReason::correction: return QStringLiteral("correction");
    case AdjustmentReason::expired: return QStringLiteral("expired");
    case AdjustmentReason::theft: return QStringLiteral("theft");
    case AdjustmentReason::lost: return QStringLiteral("lost");
    case AdjustmentReason::sample: return QStringLiteral("sample");
    case AdjustmentReason::other: return QStringLiteral("other");
    }
    return {};
}

QString label(AdjustmentReason reason) {
    switch (reason) {
    case AdjustmentReason::damaged: return QStringLiteral("Damaged");
    case AdjustmentReason::inventoryCount: return QStringLiteral("Inventory Count");
    case AdjustmentReason::correction: return QStringLiteral("Correction");
    case AdjustmentReason::expired: return QStringLiteral("Expired");
    case AdjustmentReason::theft: return QStringLiteral("Theft");
    case AdjustmentReason::lost: return QStringLiteral("Lost");
    case AdjustmentReason::sample: return QStringLiteral("Sample");
    case AdjustmentReason::other: return QStringLiteral("Other");
    }
    return {};
}

std::optional<AdjustmentReason> adjustmentReasonFromName(const QString& text) {
    for (AdjustmentReason reason : allAdjustmentReasons)
        if (name(reason) == text) return reason;
    return std::nullopt;
}

}  // namespace AdjustmentHistory
