#pragma once

#include "features/reports/data/datasources/out_of_stock_local_datasource.h"
#include "features/reports/data/models/out_of_stock_model.h"
#include "features/reports/presentation/cubit/out_of_stock_cubit.h"
#include "features/reports/presentation/screens/supplier_filtered_report_screen.h"

#include <memory>

namespace reports {

// Products with no stock, the longest without a sale first.
class OutOfStockScreen
    : public SupplierFilteredReportScreen<OutOfStockCubit, OutOfStockLocalDatasource, OutOfStockRow, OutOfStockData> {
    Q_OBJECT
public:
    OutOfStockScreen(std::shared_ptr<OutOfStockCubit> cubit, std::shared_ptr<OutOfStockLocalDatasource> datasource,
                     QWidget* parent = nullptr);

protected:
    std::vector<ReportSummaryCardData> cardsFor(const std::optional<OutOfStockData>& data) const override;
    std::vector<ReportTableColumn<OutOfStockRow>> columns() const override;
};

}  // namespace reports
