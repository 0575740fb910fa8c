#pragma once

#include "features/reports/presentation/screens/report_sub_hub.h"

namespace reports {

class StockAdjustmentHistoryScreen;
class SupplierPurchasesScreen;

// The operations tab: supplier purchases and the stock adjustment history.
class OperationsReportsScreen : public ReportSubHub {
    Q_OBJECT
public:
    enum Page { supplierPurchases = 0, stockAdjustments = 1 };

    explicit OperationsReportsScreen(QWidget* parent = nullptr);

    SupplierPurchasesScreen* supplierPurchasesScreen() const;
    StockAdjustmentHistoryScreen* stockAdjustmentHistoryScreen() const;
};

}  // namespace reports
