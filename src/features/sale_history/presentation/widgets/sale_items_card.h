#pragma once

#include "core/components/desktop_detail_dialog.h"
#include "features/sale_history/data/models/sale_model.h"

namespace sale_history {

class SaleItemsTable;

// The sale's lines under the title "sales.itemsLabel".
class SaleItemsCard : public DesktopDetailCard {
    Q_OBJECT
public:
    explicit SaleItemsCard(const SaleModel& sale, QWidget* parent = nullptr);

    SaleItemsTable* table() const { return table_; }

private:
    SaleItemsTable* table_;
};

}  // namespace sale_history
