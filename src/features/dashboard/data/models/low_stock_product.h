#pragma once

#include <QString>

// A product at or below its minimum stock, as the dashboard lists it.
struct LowStockProductRef {
    QString id;
    QString name;
    qint64 currentStock = 0;
    qint64 minStock = 0;
};
