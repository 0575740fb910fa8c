#pragma once

#include "features/pos/data/models/pos_product.h"
#include "features/sale_history/data/models/sale_model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

struct RecentSaleItemRef {
    PosProduct product;
    double quantity = 0;  // a weighed line keeps its fraction
    QString saleItemId;
    double sellingPrice = 0;

    // The line and its product as sold, from one row of the recent-sales query.
    static RecentSaleItemRef fromMap(const QVariantMap& row);
};

// One of the latest completed sales, with its lines in row order.
struct RecentSaleRef {
    QString saleId;
    QString number;  // the till's number; empty for a sale stored without one
    QDateTime createdAt;
    QString cashierName;
    double totalAmount = 0;
    SaleStatus status = SaleStatus::completed;
    PaymentMethod paymentMethod = PaymentMethod::cash;
    QList<RecentSaleItemRef> items;
    double subtotal = 0;
    double discountAmount = 0;
    bool taxEnabled = false;
    double taxPercentage = 0;
    double taxAmount = 0;

    // The sale header of a row; lines are appended by the grouping step.
    static RecentSaleRef fromMap(const QVariantMap& row);
};
