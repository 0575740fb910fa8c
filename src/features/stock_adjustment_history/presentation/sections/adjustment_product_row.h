#pragma once

#include "features/stock_adjustment_history/data/models/product_adjustment_model.h"

#include <QWidget>

class AppLabel;

namespace stock_adjustment_history {

// One line of an adjustment: the product, the change with the stock before, and the new
// stock with its status.
class AdjustmentProductRow : public QWidget {
    Q_OBJECT
public:
    explicit AdjustmentProductRow(const ProductAdjustmentModel& line, QWidget* parent = nullptr);

    AppLabel* quantityLabel() const { return quantity_; }
    AppLabel* newStockLabel() const { return newStock_; }
    AppLabel* stockStatusLabel() const { return status_; }

private:
    AppLabel* quantity_;
    AppLabel* newStock_;
    AppLabel* status_;
};

}  // namespace stock_adjustment_history
