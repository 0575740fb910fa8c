#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace purchasing {

// What is stored of an order's course; how much of it has arrived is read from its receipts.
enum class OrderStatus { draft, sent, cancelled };
// What the lists show and filter on: the stored status, with a sent order's receipts.
enum class OrderStage { draft, sent, partlyReceived, received, cancelled };

QString statusName(OrderStatus status);
std::optional<OrderStatus> statusFromName(const QString& name);
QString stageKey(OrderStage stage);  // the translation key of its name

struct PurchaseOrderLine {
    QString id;
    QString productId;
    QString productName;
    QString sku;
    QString unit;
    qint64 quantity = 0;
    double expectedCost = 0;
    double received = 0;  // the order's receipts' quantities of the product, summed

    // What is still to come, never below zero.
    double open() const;
    double expectedValue() const { return static_cast<double>(quantity) * expectedCost; }
};

struct PurchaseOrder {
    QString id;
    QString number;  // the till's number ("T1-000007")
    QString supplierId;
    QString supplierName;
    OrderStatus status = OrderStatus::draft;
    QString note;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> sentAt;
    QList<PurchaseOrderLine> lines;
    int receipts = 0;  // the receipts that received it

    double expectedTotal() const;
    double openUnits() const;
    OrderStage stage() const;
};

// One line of an order to write.
struct OrderLineInput {
    QString productId;
    qint64 quantity = 0;
    double expectedCost = 0;
};

// An order to write: a new draft, or a draft's new content.
struct OrderInput {
    QString supplierId;
    QString note;
    QList<OrderLineInput> lines;
};

// The list's filter; an empty field filters nothing. Days are the order's creation day.
struct OrderFilter {
    QString supplierId;
    std::optional<OrderStage> stage;
    std::optional<QDate> from;
    std::optional<QDate> to;

    bool accepts(const PurchaseOrder& order) const;
};

}  // namespace purchasing
