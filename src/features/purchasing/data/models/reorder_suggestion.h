#pragma once

#include "features/purchasing/domain/rules/reorder_rule.h"

#include <QString>

namespace purchasing {

// A product at or below its minimum and what to order of it.
struct ReorderSuggestion {
    QString supplierId;  // its latest receipt's supplier; empty when it was never received
    QString supplierName;
    QString productId;
    QString productName;
    QString sku;
    double stock = 0;
    double minimum = 0;
    double soldInPeriod = 0;
    double lastCost = 0;  // the latest receipt's cost, else the product's cost price
    ReorderFigures figures;
};

}  // namespace purchasing
