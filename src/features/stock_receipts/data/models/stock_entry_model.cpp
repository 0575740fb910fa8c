#include "features/stock_receipts/data/models/stock_entry_model.h"

double StockEntryModel::totalQuantity() const {
    double total = 0;
    for (const StockEntryLineModel& line : lines) total += static_cast<double>(line.quantity);
    return total;
}

double StockEntryModel::totalCost() const {
    double total = 0;
    for (const StockEntryLineModel& line : lines) total += static_cast<double>(line.quantity) * line.costPrice;
    return total;
}
