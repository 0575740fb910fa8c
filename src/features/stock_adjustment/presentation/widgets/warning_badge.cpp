#include "features/stock_adjustment/presentation/widgets/warning_badge.h"

#include "core/localization/localization.h"

namespace stock_adjustment {

std::optional<WarningLevel> warningLevelOf(const StockAdjustmentItemModel& item) {
    if (item.isNegativeInventory()) return WarningLevel::negative;
    if (item.isOutOfStock()) return WarningLevel::out;
    if (item.isLowStock()) return WarningLevel::low;
    return std::nullopt;
}

WarningBadge::WarningBadge(WarningLevel level, QWidget* parent)
    : MaterialIconView(QStringLiteral("warning_amber"), 20, &AppThemeColors::warning, parent), level_(level) {
    setLevel(level);
}

void WarningBadge::setLevel(WarningLevel level) {
    level_ = level;
    switch (level) {
    case WarningLevel::low:
        setIcon(QStringLiteral("warning_amber"));
        setColor(&AppThemeColors::warning);
        setToolTip(trKey("stockAdjustments.form.warningLowStock"));
        break;
    case WarningLevel::out:
        setIcon(QStringLiteral("remove_circle_outline"));
        setColor(&AppThemeColors::error);
        setToolTip(trKey("stockAdjustments.form.warningOutOfStock"));
        break;
    case WarningLevel::negative:
        setIcon(QStringLiteral("error_outline"));
        setColor(&AppThemeColors::error);
        setToolTip(trKey("stockAdjustments.form.warningNegative"));
        break;
    }
}

}  // namespace stock_adjustment
