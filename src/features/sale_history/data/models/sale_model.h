#pragma once

#include "features/pos/data/models/payment_method.h"
#include "features/sale_history/data/models/sale_item_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

// Stored by value name; the order is part of the stored meaning.
enum class SaleStatus { completed, refunded, cancelled };

// Units of one line of a sale to give back.
struct SaleRefundPart {
    QString saleItemId;
    int quantity = 0;
};

// What part refunds took off a sale's amounts, added up.
struct SaleRefundedAmounts {
    double subtotal = 0;
    double discount = 0;
    double tax = 0;
    double total = 0;
};

// Why a refund was made and the credit note it issued (empty: none).
struct SaleRefundNote {
    QString reason;
    QString creditNote;
};

// One stored sale with its lines. No value equality: screens compare saleId.
// items are the lines as still sold; part refunds gave back refundedItems (one entry per
// line, its units added up) and took `refunded` off the stored amounts.
struct SaleModel {
    QString saleId;
    QString number;  // the till's number ("T1-000123"); empty for a sale stored without one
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
    QList<SaleItemModel> refundedItems{};
    SaleRefundedAmounts refunded{};
    QList<SaleRefundNote> refundNotes{};  // refund by refund, oldest first

    // The sum of the lines' quantities (weighed lines keep their fractions).
    double totalQuantity() const;
    bool hasPartRefunds() const { return !refundedItems.isEmpty(); }
    // Completed, with some of it given back.
    bool isPartRefunded() const { return status == SaleStatus::completed && hasPartRefunds(); }
    // The lines as sold: each line with the units still sold and those given back, in the
    // order of the lines still sold, then the lines given back whole.
    QList<SaleItemModel> soldItems() const;
    // The amounts as sold, before any part refund.
    double soldSubtotal() const { return subtotal + refunded.subtotal; }
    double soldDiscount() const { return discountAmount + refunded.discount; }
    double soldTax() const { return taxAmount + refunded.tax; }
    double soldTotal() const { return totalAmount + refunded.total; }
    // What was given back of the total: everything of a refunded sale, else the part refunds'.
    double refundedTotal() const { return status == SaleStatus::refunded ? soldTotal() : refunded.total; }
    // The lines given back: every line of a refunded sale, else the part refunds'.
    QList<SaleItemModel> givenBackItems() const { return status == SaleStatus::refunded ? soldItems() : refundedItems; }

    // The sale columns of a joined history row; items are appended by the caller.
    // Throws std::runtime_error on a bad row.
    static SaleModel fromMap(const QVariantMap& row, const QString& saleId);
    // The same of each row of a statement, its columns found once by name.
    class Reader {
    public:
        explicit Reader(const SqlRow::Columns& row);
        SaleModel read(const QString& saleId) const;

    private:
        const SqlRow::Columns& row_;
        std::vector<SqlRow::Column> columns_;
    };
};

namespace SaleEnums {
// Case-insensitive by value name; anything else (or nothing) is completed.
SaleStatus saleStatusFrom(const QVariant& value);
}  // namespace SaleEnums
