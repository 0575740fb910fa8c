#include "features/stock_adjustment/data/models/stock_adjustment_model.h"

#include "core/state/effective_settings.h"
#include "core/utils/money.h"
#include "core/utils/stored_time.h"

#include <QUuid>

#include <cstdlib>

namespace stock_adjustment {

StockAdjustmentModel StockAdjustmentModel::draft(std::optional<QDateTime> createdAt) {
    StockAdjustmentModel model;
    model.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    model.createdAt = std::move(createdAt);
    return model;
}

qint64 StockAdjustmentModel::totalIncrease() const {
    qint64 sum = 0;
    for (const auto& item : items)
        if (item.adjustmentQuantity > 0) sum += item.adjustmentQuantity;
    return sum;
}

qint64 StockAdjustmentModel::totalDecrease() const {
    qint64 sum = 0;
    for (const auto& item : items)
        if (item.adjustmentQuantity < 0) sum += item.adjustmentQuantity;
    return sum;
}

double StockAdjustmentModel::valuationImpact() const {
    const int decimals = EffectiveSettings::moneyDecimals();
    qint64 sum = 0;
    for (const auto& item : items) sum += Money::toUnits(item.valueChange(), decimals);
    return Money::fromUnits(sum, decimals);
}

StockAdjustmentModel StockAdjustmentModel::copyWith(const StockAdjustmentChanges& changes) const {
    StockAdjustmentModel copy = *this;
    copy.createdBy = QStringLiteral("Admin");
    if (changes.status) copy.status = *changes.status;
    if (changes.reason) copy.reason = changes.reason;
    if (changes.clearReason) copy.reason.reset();
    if (changes.items) copy.items = *changes.items;
    return copy;
}

nlohmann::ordered_json StockAdjustmentModel::toMap(const QDateTime& now) const {
    qint64 quantity = 0;
    for (const auto& item : items) quantity += std::llabs(item.adjustmentQuantity);
    nlohmann::ordered_json row;
    row["id"] = id.toStdString();
    row["created_by"] = createdBy.toStdString();
    row["reason"] = reason ? nlohmann::ordered_json(name(*reason).toStdString()) : nlohmann::ordered_json(nullptr);
    row["status"] = name(status).toStdString();
    row["total_items"] = static_cast<std::int64_t>(items.size());
    row["total_quantity"] = static_cast<std::int64_t>(quantity);
    row["total_inventory_value_change"] = valuationImpact();
    row["created_at"] = storedLocalTime(createdAt.value_or(now)).toStdString();
    return row;
}

}  // namespace stock_adjustment
