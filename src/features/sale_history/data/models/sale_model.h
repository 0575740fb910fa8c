#pragma once

#include "features/pos/data/models/payment_method.h"
#include "features/sale_history/data/models/sale_item_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// Stored by value name; the order is part of the stored meaning.
enum class SaleStatus { completed, refunded, cancelled };

// One stored sale with its lines. No value equality: screens compare saleId.
struct SaleModel {
    QString saleId;
    QList<SaleItemModel> items;
    std::optional<QString> note{};
    double subtotal = 0;
    double discountAmount = 0;
    bool taxEnabled = false;
    double taxPercentage = 0;
    double taxAmount = 0;
    double totalAmount = 0;
    QString cashierName;
    PaymentMethod paymentMethod = PaymentMethod::cash;
    SaleStatus status = SaleStatus::completed;
    QDateTime createdAt;

    int totalQuantity() const;

    // The sale columns of a joined history row; items are appended by the caller.
    // Throws std::runtime_error on a bad row. Row: a QVariantMap or SqlRow::Columns.
    template <typename Row>
    static SaleModel fromMap(const Row& row, const QString& saleId);
};

namespace SaleEnums {
// Case-insensitive by value name; anything else (or nothing) is completed.
SaleStatus saleStatusFrom(const QVariant& value);
}  // namespace SaleEnums
