#pragma once

#include "features/reports/presentation/screens/report_sub_hub.h"

namespace reports {

class InventoryValuationScreen;
class LowStockScreen;
class OutOfStockScreen;
class StockMovementScreen;

// The inventory tab: valuation, low stock, out of stock and stock movement, each with a
// holder of its own made from the registry's data source.
class InventoryReportsScreen : public ReportSubHub {
    Q_OBJECT
public:
    enum Page { valuation = 0, lowStock = 1, outOfStock = 2, stockMovement = 3 };

    explicit InventoryReportsScreen(QWidget* parent = nullptr);

    InventoryValuationScreen* valuationScreen() const;
    LowStockScreen* lowStockScreen() const;
    OutOfStockScreen* outOfStockScreen() const;
    StockMovementScreen* stockMovementScreen() const;
};

}  // namespace reports
