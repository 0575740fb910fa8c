#pragma once

#include "features/reports/data/datasources/low_stock_local_datasource.h"
#include "features/reports/data/models/low_stock_model.h"
#include "features/reports/presentation/cubit/low_stock_cubit.h"
#include "features/reports/presentation/screens/supplier_filtered_report_screen.h"

#include <memory>

namespace reports {

// Products still in stock but at or below their minimum, with the supplier and date of their latest receipt.
class LowStockScreen
    : public SupplierFilteredReportScreen<LowStockCubit, LowStockLocalDatasource, LowStockRow, LowStockData> {
    Q_OBJECT
public:
    LowStockScreen(std::shared_ptr<LowStockCubit> cubit, std::shared_ptr<LowStockLocalDatasource> datasource,
                   QWidget* parent = nullptr);

protected:
    std::vector<ReportSummaryCardData> cardsFor(const std::optional<LowStockData>& data) const override;
    std::vector<ReportTableColumn<LowStockRow>> columns() const override;
};

}  // namespace reports
