#include "features/sale_history/data/models/sale_model.h"

int SaleModel::totalQuantity() const {
    int total = 0;
    for (const SaleItemModel& item : items) total += item.quantity;
    return total;
}
