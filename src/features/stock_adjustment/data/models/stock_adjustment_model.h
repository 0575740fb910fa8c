#pragma once

#include "features/stock_adjustment/data/models/adjustment_reason.h"
#include "features/stock_adjustment/data/models/stock_adjustment_item_model.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace stock_adjustment {

struct StockAdjustmentChanges;

// The adjustment being edited; written once, when completed. Immutable; no value equality.
struct StockAdjustmentModel {
    QString id{};  // UUID v4; becomes the stored row's id
    QString createdBy = QStringLiteral("Admin");
    std::optional<QDateTime> createdAt{};  // empty for the first draft of a visit
    AdjustmentStatus status = AdjustmentStatus::draft;
    std::optional<AdjustmentReason> reason{};
    QList<StockAdjustmentItemModel> items{};  // in the order added, one per product

    // A fresh draft with a new id.
    static StockAdjustmentModel draft(std::optional<QDateTime> createdAt = std::nullopt);

    qint64 totalIncrease() const;  // sum of the positive quantities
    qint64 totalDecrease() const;  // sum of the negative quantities (0 or below)
    qint64 netQtyChange() const { return totalIncrease() + totalDecrease(); }
    double valuationImpact() const;

    // clearReason wins over a reason given beside it; id and createdAt never change.
    StockAdjustmentModel copyWith(const StockAdjustmentChanges& changes) const;

    // The stock_adjustments row: id, created_by, reason, status, total_items, total_quantity,
    // total_inventory_value_change, created_at (now, when the draft has none).
    nlohmann::ordered_json toMap(const QDateTime& now = QDateTime::currentDateTime()) const;
};

struct StockAdjustmentChanges {
    std::optional<AdjustmentStatus> status{};
    std::optional<AdjustmentReason> reason{};
    bool clearReason = false;
    std::optional<QList<StockAdjustmentItemModel>> items{};
};

}  // namespace stock_adjustment
