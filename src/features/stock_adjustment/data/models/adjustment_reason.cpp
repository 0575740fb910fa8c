#include "features/stock_adjustment/data/models/adjustment_reason.h"

#include "core/localization/localization.h"
namespace StockAdjustment {

QString name(AdjustmentReason reason) {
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

QString label(AdjustmentReason reason) {
    switch (reason) {
    case AdjustmentReason::inventoryCount: return QStringLiteral("Inventory Count");
    case AdjustmentReason::damaged: return QStringLiteral("Damaged");
    case AdjustmentReason::expired: return QStringLiteral("Expired");
    case AdjustmentReason::lost: return QStringLiteral("Lost");
    case AdjustmentReason::theft: return QStringLiteral("Theft");
    case AdjustmentReason::correction: return QStringLiteral("Correction");
    case AdjustmentReason::sample: return QStringLiteral("Sample");
    case AdjustmentReason::other: return QStringLiteral("Other");
    case AdjustmentReason::stockCount: return QStringLiteral("Stock Count");
    }
    return {};
}

std::optional<AdjustmentReason> reasonFromName(const QString& text) {
    for (AdjustmentReason reason : kAdjustmentReasons)
        if (name(reason) == text) return reason;
    if (text == name(AdjustmentReason::stockCount)) return AdjustmentReason::stockCount;
    return std::nullopt;
}

QString name(AdjustmentStatus status) {
    switch (status) {
    case AdjustmentStatus::draft: return QStringLiteral("draft");
    case AdjustmentStatus::completed: return QStringLiteral("completed");
    case AdjustmentStatus::cancelled: return QStringLiteral("cancelled");
    }
    return {};
}

QString label(AdjustmentStatus status) {
    switch (status) {
    case AdjustmentStatus::draft: return trKey("stockAdjustments.historyLabels.draft");
    case AdjustmentStatus::completed: return trKey("stockAdjustments.historyLabels.completed");
    case AdjustmentStatus::cancelled: return trKey("stockAdjustments.historyLabels.cancelled");
    }
    return {};
}

}  // namespace StockAdjustment
