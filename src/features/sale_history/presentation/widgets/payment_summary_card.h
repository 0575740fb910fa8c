#pragma once

#include "core/components/desktop_detail_dialog.h"
#include "features/sale_history/data/models/sale_model.h"

namespace sale_history {

// Counts, subtotal, discount (as a negative amount), tax when charged, and the grand total.
class PaymentSummaryCard : public DesktopDetailCard {
    Q_OBJECT
public:
    explicit PaymentSummaryCard(const SaleModel& sale, QWidget* parent = nullptr);

    // Label and value of each row, in order (tests).
    QList<std::pair<QString, QString>> rows() const;
};

}  // namespace sale_history
