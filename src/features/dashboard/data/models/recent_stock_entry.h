#pragma once

#include "features/product/domain/entities/product_ref.h"
#include "features/product/domain/entities/supplier_ref.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace dashboard {
// The dashboard's own receipt states, apart from the stock receipts' enumeration of the
// same name.
enum class StockEntryStatus { received, inTransit, pending, cancelled };
}  // namespace dashboard

struct RecentStockEntryLineRef {
    ProductRef product;
    QString lineId;
    qint64 quantity = 0;
    double costPrice = 0;

    static RecentStockEntryLineRef fromMap(const QVariantMap& row);
};

// One of the latest stock receipts, with all its lines in row order.
struct RecentStockEntryRef {
    QString stockEntryId;
    QString number;  // the till's number; empty for a receipt stored without one
    SupplierRef supplier;
    double totalCost = 0;
    dashboard::StockEntryStatus status = dashboard::StockEntryStatus::received;
    QDateTime receiptDate;
    QList<RecentStockEntryLineRef> lines;

    // The receipt header of a row (always received: the query selects no status);
    // lines are appended by the grouping step.
    static RecentStockEntryRef fromMap(const QVariantMap& row);
};
