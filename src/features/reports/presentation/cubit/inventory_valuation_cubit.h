#pragma once

#include "features/reports/data/datasources/inventory_valuation_local_datasource.h"
#include "features/reports/presentation/cubit/report_paging_cubit.h"

#include <memory>

namespace reports {

class InventoryValuationCubit : public ReportPagingCubit<InventoryValuationData> {
public:
    explicit InventoryValuationCubit(std::shared_ptr<InventoryValuationLocalDatasource> datasource,
                                     ReportClock clock = {}, QObject* parent = nullptr);

    QCoro::Task<> changeSort(QString key);
    QCoro::Task<InventoryValuationData> fetchData(ReportFilterState filters) override;
    // Every row of the report as filtered and sorted now, for an export.
    ReportRowStream<InventoryValuationRow> everyRow() const {
        return [datasource = datasource_, filters = state().filters, ascending = ascending(),
                sortKey = sortKey()](std::function<void(const InventoryValuationRow&)> onRow) {
            return datasource->forEachRow(filters, ascending, sortKey, std::move(onRow));
        };
    }
    // True when the page has no rows, whatever the total.
    bool isEmptyResult(const InventoryValuationData& data) const override { return data.rows.isEmpty(); }

private:
    std::shared_ptr<InventoryValuationLocalDatasource> datasource_;
};

}  // namespace reports
