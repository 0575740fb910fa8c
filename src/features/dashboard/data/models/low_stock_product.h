#pragma once

#include <QString>
#include <QVariantMap>

// A product at or below its minimum stock, as the dashboard lists it.
struct LowStockProductRef {
    QString id;
    QString name;
    qint64 currentStock = 0;
    qint64 minStock = 0;

    // Keys id, name, current_stock, min_stock (stock numbers truncated toward zero).
    static LowStockProductRef fromMap(const QVariantMap& row);
};
