#pragma once

#include "core/components/desktop_detail_dialog.h"
#include "features/sale_history/data/models/sale_model.h"

namespace sale_history {

// Id, date, cashier, payment method and, when there is one, the note.
class SaleGeneralInfoCard : public DesktopDetailCard {
    Q_OBJECT
public:
    explicit SaleGeneralInfoCard(const SaleModel& sale, QWidget* parent = nullptr);
};

}  // namespace sale_history
