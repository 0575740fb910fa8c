#pragma once

#include "features/reports/data/repository/supplier_purchases_repository.h"
#include "features/reports/presentation/cubit/report_paging_cubit.h"

#include <memory>

namespace reports {

class SupplierPurchasesCubit : public ReportPagingCubit<SupplierPurchasesData> {
public:
    explicit SupplierPurchasesCubit(std::shared_ptr<SupplierPurchasesRepository> repository, ReportClock clock = {}, QObject* parent = nullptr);

    QCoro::Task<SupplierPurchasesData> fetchData(ReportFilterState filters) override;
    // True when the page has no rows, whatever the total.
    bool isEmptyResult(const SupplierPurchasesData& data) const override { return data.rows.isEmpty(); }

private:
    std::shared_ptr<SupplierPurchasesRepository> repository_;
};

}  // namespace reports
