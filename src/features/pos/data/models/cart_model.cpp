#include "features/pos/data/models/cart_model.h"

#include "core/state/effective_settings.h"
#include "core/utils/money.h"
#include "core/utils/stored_time.h"

#include <QUuid>

#include <cmath>

double CartModel::totalQuantity() const {
    double sum = 0;
    for (const auto& item : items) sum += item.quantity;
    return sum;
}

CartModel CartModel::copyWith(std::vector<CartItemModel> newItems, SaleTotals newTotals, QDateTime newUpdatedAt) const {
    CartModel next;
    next.id = id;
    next.note = note;
    next.createdAt = createdAt;
    next.updatedAt = std::move(newUpdatedAt);
    next.items = std::move(newItems);
    next.totals = newTotals;
    return next;
}

nlohmann::ordered_json CartModel::toMap() const {
    nlohmann::ordered_json row;
    row["id"] = id.toStdString();
    row["total_items"] = totalItems();
    row["total_quantity"] = totalQuantity();
    const int decimals = EffectiveSettings::moneyDecimals();
    row["subtotal"] = Money::rounded(totals.subtotal, decimals);
    row["discount_amount"] = Money::rounded(totals.discountAmount, decimals);
    row["tax_enabled"] = totals.taxEnabled ? 1 : 0;
    row["tax_percentage"] = totals.taxPercentage;
    row["tax_amount"] = Money::rounded(totals.taxAmount, decimals);
    row["total_amount"] = Money::rounded(totals.totalAmount, decimals);
    row["note"] = note ? nlohmann::ordered_json(note->toStdString()) : nlohmann::ordered_json(nullptr);
    row["created_at"] = storedLocalTime(createdAt).toStdString();
    row["updated_at"] = storedLocalTime(updatedAt.value_or(QDateTime::currentDateTime())).toStdString();
    return row;
}

// QUuid::createUuid draws from the system's secure random source.
QString newCartId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
