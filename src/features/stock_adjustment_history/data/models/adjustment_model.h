#pragma once

#include "features/stock_adjustment_history/data/models/adjustment_reason.h"
#include "features/stock_adjustment_history/data/models/adjustment_status.h"
#include "features/stock_adjustment_history/data/models/adjustment_summary_model.h"
#include "features/stock_adjustment_history/data/models/product_adjustment_model.h"

#include <QDateTime>
#include <QString>

#include <optional>

#include <vector>

namespace stock_adjustment_history {

// One stored adjustment with its product lines; value-equal.
struct AdjustmentModel {
    QString id;
    QString number;       // the till's number ("T1-000123"); empty for a draft or an older row
    QDateTime createdAt;  // local
    // None when the stored name is none this build knows; unknownReason then holds it.
    std::optional<AdjustmentReason> reason = AdjustmentReason::other;
    QString unknownReason;
    AdjustmentStatus status = AdjustmentStatus::draft;
    QString createdBy;
    double totalInventoryValueChange = 0;
    std::vector<ProductAdjustmentModel> products;

    AdjustmentSummaryModel summary() const {
        return AdjustmentSummaryModel::fromProducts(products, totalInventoryValueChange);
    }
    qint64 productCount() const { return static_cast<qint64>(products.size()); }
    // The till's number where it has one, else its id.
    QString shownNumber() const { return number.isEmpty() ? id : number; }
    qint64 qtyChange() const {
        qint64 sum = 0;
        for (const auto& line : products) sum += line.adjustmentQuantity;
        return sum;
    }

    bool operator==(const AdjustmentModel&) const = default;
};

// The stored name of the reason ("inventoryCount"), an unknown one as it was stored.
QString reasonName(const AdjustmentModel& adjustment);
// The reason's label, an unknown one as it was stored.
QString reasonLabel(const AdjustmentModel& adjustment);

}  // namespace stock_adjustment_history
