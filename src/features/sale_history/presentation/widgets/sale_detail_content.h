#pragma once

#include "core/components/desktop_detail_dialog.h"
#include "features/sale_history/data/models/sale_model.h"

#include <QList>

class QWidget;

namespace sale_history {

// What the details panel and dialog both show of a sale.
class SaleDetailContent {
public:
    static QList<QWidget*> headerChips(const SaleModel& sale);
    // General information, lines, payment summary.
    static QList<QWidget*> sections(const SaleModel& sale);
    // The sale's title, chips, sections and the reason a refund is refused; the caller adds
    // its own actions.
    static DetailContent content(const SaleModel& sale);
};

}  // namespace sale_history
