#pragma once

#include "core/widgets/decorated_box.h"
#include "features/stock_adjustment_history/presentation/cubit/stock_adjustment_history_cubit.h"
#include "features/stock_adjustment_history/presentation/sections/filter_dropdown.h"

#include <memory>

class CustomTextField;
class QPushButton;

namespace stock_adjustment_history {

class DateRangeDropdown;

// Search, date range, reason, status and creator filters, and the reset action.
class FiltersSection : public DecoratedBox {
    Q_OBJECT
public:
    explicit FiltersSection(std::shared_ptr<StockAdjustmentHistoryCubit> cubit, QWidget* parent = nullptr);

    CustomTextField* searchField() const { return search_; }
    DateRangeDropdown* dateRangeDropdown() const { return dateRange_; }
    FilterDropdown<AdjustmentReason>* reasonDropdown() const { return reasons_; }
    FilterDropdown<AdjustmentStatus>* statusDropdown() const { return statuses_; }
    FilterDropdown<QString>* creatorDropdown() const { return creators_; }
    QPushButton* resetButton() const { return reset_; }

    // The distinct creators of every loaded adjustment, sorted by character code.
    static std::vector<QString> creatorsOf(const SharedAdjustmentList& adjustments);

private:
    void render();

    std::shared_ptr<StockAdjustmentHistoryCubit> cubit_;
    CustomTextField* search_;
    DateRangeDropdown* dateRange_;
    FilterDropdown<AdjustmentReason>* reasons_;
    FilterDropdown<AdjustmentStatus>* statuses_;
    FilterDropdown<QString>* creators_;
    QPushButton* reset_;
    SharedAdjustmentList creatorsSource_;
};

}  // namespace stock_adjustment_history
