#include "features/stock_adjustment_history/data/models/adjustment_summary_model.h"

namespace stock_adjustment_history {

AdjustmentSummaryModel AdjustmentSummaryModel::fromProducts(const std::vector<ProductAdjustmentModel>& products,
                                                            double inventoryValueDelta) {
    AdjustmentSummaryModel summary;
    for (const ProductAdjustmentModel& line : products) {
        if (line.adjustmentQuantity > 0) summary.totalIncrease += line.adjustmentQuantity;
        if (line.adjustmentQuantity < 0) summary.totalDecrease -= line.adjustmentQuantity;
    }
    summary.skuCount = static_cast<qint64>(products.size());
    summary.inventoryValueDelta = inventoryValueDelta;
    return summary;
}

}  // namespace stock_adjustment_history
