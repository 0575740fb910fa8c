#pragma once

#include "features/reports/data/datasources/supplier_purchases_local_datasource.h"
#include "features/reports/presentation/cubit/report_paging_cubit.h"

#include <memory>

namespace reports {

class SupplierPurchasesCubit : public ReportPagingCubit<SupplierPurchasesData> {
public:
    explicit SupplierPurchasesCubit(std::shared_ptr<SupplierPurchasesLocalDatasource> datasource,
                                    ReportClock clock = {}, QObject* parent = nullptr);

    QCoro::Task<SupplierPurchasesData> fetchData(ReportFilterState filters) override;
    // Every row of the report as filtered now, for an export.
    ReportRowStream<SupplierPurchasesRow> everyRow() const {
        return [datasource = datasource_,
                filters = state().filters](std::function<void(const SupplierPurchasesRow&)> onRow) {
            return datasource->forEachRow(filters, std::move(onRow));
        };
    }
    // True when the page has no rows, whatever the total.
    bool isEmptyResult(const SupplierPurchasesData& data) const override { return data.rows.isEmpty(); }

private:
    std::shared_ptr<SupplierPurchasesLocalDatasource> datasource_;
};

}  // namespace reports
