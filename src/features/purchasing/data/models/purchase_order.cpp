#include "features/purchasing/data/models/purchase_order.h"

#include <algorithm>

namespace purchasing {

QString statusName(OrderStatus status) {
    switch (status) {
    case OrderStatus::draft: return QStringLiteral("draft");
    case OrderStatus::sent: return QStringLiteral("sent");
    case OrderStatus::cancelled: return QStringLiteral("cancelled");
    }
    return {};
}

std::optional<OrderStatus> statusFromName(const QString& name) {
    for (OrderStatus status : {OrderStatus::draft, OrderStatus::sent, OrderStatus::cancelled})
        if (statusName(status) == name) return status;
    return std::nullopt;
}

QString stageKey(OrderStage stage) {
    switch (stage) {
    case OrderStage::draft: return QStringLiteral("purchaseOrders.stages.draft");
    case OrderStage::sent: return QStringLiteral("purchaseOrders.stages.sent");
    case OrderStage::partlyReceived: return QStringLiteral("purchaseOrders.stages.partlyReceived");
    case OrderStage::received: return QStringLiteral("purchaseOrders.stages.received");
    case OrderStage::cancelled: return QStringLiteral("purchaseOrders.stages.cancelled");
    }
    return {};
}

double PurchaseOrderLine::open() const { return std::max(0.0, static_cast<double>(quantity) - received); }

double PurchaseOrder::expectedTotal() const {
    double total = 0;
    for (const PurchaseOrderLine& line : lines) total += line.expectedValue();
    return total;
}

double PurchaseOrder::openUnits() const {
    double total = 0;
    for (const PurchaseOrderLine& line : lines) total += line.open();
    return total;
}

OrderStage PurchaseOrder::stage() const {
    if (status == OrderStatus::draft) return OrderStage::draft;
    if (status == OrderStatus::cancelled) return OrderStage::cancelled;
    bool any = false;
    for (const PurchaseOrderLine& line : lines) any = any || line.received > 0;
    if (!any) return OrderStage::sent;
    return openUnits() > 0 ? OrderStage::partlyReceived : OrderStage::received;
}

bool OrderFilter::accepts(const PurchaseOrder& order) const {
    if (!supplierId.isEmpty() && order.supplierId != supplierId) return false;
    if (stage && order.stage() != *stage) return false;
    const QDate day = order.createdAt.date();
    if (from && day < *from) return false;
    if (to && day > *to) return false;
    return true;
}

}  // namespace purchasing
