#pragma once

#include "core/utils/sale_calculator.h"
#include "features/pos/data/models/cart_item_model.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The open cart, which is also the sale that will be written. Immutable: every change
// builds a new cart through copyWith; states hold it by shared pointer and compare the
// pointer.
struct CartModel {
    QString id;  // becomes sales.id
    std::optional<QString> note{};
    QDateTime createdAt;
    std::optional<QDateTime> updatedAt{};
    std::vector<CartItemModel> items;
    SaleTotals totals;

    int totalItems() const { return static_cast<int>(items.size()); }
    // Units and weights together, as sales.total_quantity keeps them.
    double totalQuantity() const;

    // Same id, note and createdAt.
    CartModel copyWith(std::vector<CartItemModel> newItems, SaleTotals newTotals, QDateTime newUpdatedAt) const;

    // The twelve sales columns: id, total_items, total_quantity, subtotal, discount_amount,
    // tax_enabled, tax_percentage, tax_amount, total_amount, note, created_at, updated_at.
    // Times as stored local text; no updatedAt writes now.
    nlohmann::ordered_json toMap() const;
};

// A fresh UUID version 4 text (lower case, 8-4-4-4-12).
QString newCartId();
