#pragma once

#include "features/sale_history/data/models/sale_model.h"

#include <QList>

class QWidget;

namespace SalesHistory {

// What the details panel and dialog both show of a sale.
class SaleDetailContent {
public:
    static QList<QWidget*> headerChips(const SaleModel& sale);
    // General information, lines, payment summary.
    static QList<QWidget*> sections(const SaleModel& sale);
};

}  // namespace SalesHistory
