#include "features/stock_adjustment/data/models/adjustment_reason.h"

#include "core/localization/localization.h"
namespace stock_adjustment {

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

}  // namespace stock_adjustment
