#include "features/stock_adjustment_history/presentation/sections/date_range_dropdown.h"

#include <QAbstractItemView>

namespace stock_adjustment_history {

DateRangeDropdown::DateRangeDropdown(DateRangeFilter value, std::function<void(DateRangeFilter)> onChanged,
                                     QWidget* parent)
    : QComboBox(parent), value_(value), onChanged_(std::move(onChanged)) {
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    view()->setTextElideMode(Qt::ElideRight);
    for (std::size_t i = 0; i < allDateRangeFilters.size(); ++i) {
        addItem(label(allDateRangeFilters[i]));
        setItemData(static_cast<int>(i), label(allDateRangeFilters[i]), Qt::ToolTipRole);
    }
    setCurrentIndex(static_cast<int>(value));
    connect(this, &QComboBox::activated, this, &DateRangeDropdown::choose);
}

void DateRangeDropdown::setValue(DateRangeFilter value) {
    value_ = value;
    setCurrentIndex(static_cast<int>(value));
}

void DateRangeDropdown::choose(int index) {
    // an out-of-range report keeps the current range
    const DateRangeFilter picked = index >= 0 && index < static_cast<int>(allDateRangeFilters.size())
                                       ? allDateRangeFilters[static_cast<std::size_t>(index)]
                                       : value_;
    if (onChanged_) onChanged_(picked);
}

}  // namespace stock_adjustment_history
