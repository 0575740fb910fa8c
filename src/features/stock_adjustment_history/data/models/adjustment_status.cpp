#include "features/stock_adjustment_history/data/models/adjustment_status.h"

#include "core/localization/localization.h"

namespace stock_adjustment_history {

QString name(AdjustmentStatus status) {
    switch (status) {
    case AdjustmentStatus::completed: return QStringLiteral("completed");
    case AdjustmentStatus::draft: return QStringLiteral("draft");
    case AdjustmentStatus::cancelled: return QStringLiteral("cancelled");
    }
    return {};
}

QString label(AdjustmentStatus status) {
    switch (status) {
    case AdjustmentStatus::completed: return trKey("stockAdjustments.historyLabels.completed");
    case AdjustmentStatus::draft: return trKey("stockAdjustments.historyLabels.draft");
    case AdjustmentStatus::cancelled: return trKey("stockAdjustments.historyLabels.cancelled");
    }
    return {};
}

std::optional<AdjustmentStatus> adjustmentStatusFromName(const QString& text) {
    for (AdjustmentStatus status : allAdjustmentStatuses)
        if (name(status) == text) return status;
    return std::nullopt;
}

}  // namespace stock_adjustment_history
