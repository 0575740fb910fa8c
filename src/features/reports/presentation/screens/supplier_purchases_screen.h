#pragma once

#include "features/reports/data/datasources/supplier_purchases_local_datasource.h"
#include "features/reports/data/models/supplier_purchases_model.h"
#include "features/reports/presentation/cubit/supplier_purchases_cubit.h"
#include "features/reports/presentation/screens/supplier_filtered_report_screen.h"

#include <memory>

namespace reports {

// Goods received per supplier over the period. The purchase cost stays masked until the
// administrator session is unlocked.
class SupplierPurchasesScreen
    : public SupplierFilteredReportScreen<SupplierPurchasesCubit, SupplierPurchasesLocalDatasource,
                                          SupplierPurchasesRow, SupplierPurchasesData> {
    Q_OBJECT
public:
    SupplierPurchasesScreen(std::shared_ptr<SupplierPurchasesCubit> cubit,
                            std::shared_ptr<SupplierPurchasesLocalDatasource> datasource, QWidget* parent = nullptr);

protected:
    std::vector<ReportSummaryCardData> cardsFor(const std::optional<SupplierPurchasesData>& data) const override;
    std::vector<ReportTableColumn<SupplierPurchasesRow>> columns() const override;
};

}  // namespace reports
