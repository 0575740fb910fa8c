#include "features/pos/data/models/cart_model.h"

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
    row["subtotal"] = totals.subtotal;
    row["discount_amount"] = totals.discountAmount;
    row["tax_enabled"] = totals.taxEnabled ? 1 : 0;
    row["tax_percentage"] = totals.taxPercentage;
    row["tax_amount"] = totals.taxAmount;
    row["total_amount"] = totals.totalAmount;
    row["note"] = note ? nlohmann::ordered_json(note->toStdString()) : nlohmann::ordered_json(nullptr);
    row["created_at"] = storedLocalTime(createdAt).toStdString();
    row["updated_at"] = storedLocalTime(updatedAt.value_or(QDateTime::currentDateTime())).toStdString();
    return row;
}

// QUuid::createUuid draws from the system's secure random source.
QString newCartId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
