#pragma once

#include "features/stock_adjustment/data/models/stock_adjustment_item_model.h"

#include "core/widgets/material_icon_view.h"

#include <optional>

namespace stock_adjustment {

// The warning a line's resulting stock raises, worst last.
enum class WarningLevel { low, out, negative };

// negative below 0, out at exactly 0, low when above 0 and not above the minimum.
std::optional<WarningLevel> warningLevelOf(const StockAdjustmentItemModel& item);

// A 20-pixel icon with a tooltip naming the warning.
class WarningBadge : public MaterialIconView {
    Q_OBJECT
public:
    explicit WarningBadge(WarningLevel level, QWidget* parent = nullptr);

    void setLevel(WarningLevel level);
    WarningLevel level() const { return level_; }

private:
    WarningLevel level_;
};

}  // namespace stock_adjustment
