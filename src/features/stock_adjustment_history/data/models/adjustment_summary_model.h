#pragma once

#include "features/stock_adjustment_history/data/models/product_adjustment_model.h"

#include <vector>

namespace stock_adjustment_history {

// The figures of one adjustment; value-equal.
struct AdjustmentSummaryModel {
    qint64 skuCount = 0;
    qint64 totalIncrease = 0;
    qint64 totalDecrease = 0;  // a magnitude, never negative
    double inventoryValueDelta = 0;

    static AdjustmentSummaryModel fromProducts(const std::vector<ProductAdjustmentModel>& products,
                                               double inventoryValueDelta);

    bool operator==(const AdjustmentSummaryModel&) const = default;
};

}  // namespace stock_adjustment_history
