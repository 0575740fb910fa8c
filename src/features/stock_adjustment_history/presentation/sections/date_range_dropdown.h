#pragma once

#include "features/stock_adjustment_history/data/models/date_range_filter.h"

#include <QComboBox>

#include <functional>

namespace stock_adjustment_history {

// The four date ranges in a box like the filter drop-downs.
class DateRangeDropdown : public QComboBox {
    Q_OBJECT
public:
    DateRangeDropdown(DateRangeFilter value, std::function<void(DateRangeFilter)> onChanged, QWidget* parent = nullptr);

    void setValue(DateRangeFilter value);
    DateRangeFilter value() const { return value_; }
    void choose(int index);

private:
    DateRangeFilter value_;
    std::function<void(DateRangeFilter)> onChanged_;
};

}  // namespace stock_adjustment_history
