#pragma once

#include "features/reports/data/datasources/stock_adjustment_history_local_datasource.h"
#include "features/reports/presentation/cubit/report_paging_cubit.h"

#include <memory>

namespace reports {

class StockAdjustmentHistoryCubit : public ReportPagingCubit<StockAdjustmentHistoryData> {
public:
    explicit StockAdjustmentHistoryCubit(std::shared_ptr<ReportsStockAdjustmentHistoryLocalDatasource> datasource,
                                         ReportClock clock = {}, QObject* parent = nullptr);

    QCoro::Task<StockAdjustmentHistoryData> fetchData(ReportFilterState filters) override;
    // Every row of the report as filtered now, for an export.
    ReportRowStream<StockAdjustmentHistoryRow> everyRow() const {
        return [datasource = datasource_,
                filters = state().filters](std::function<void(const StockAdjustmentHistoryRow&)> onRow) {
            return datasource->forEachRow(filters, std::move(onRow));
        };
    }
    // True when the page has no rows, whatever the total.
    bool isEmptyResult(const StockAdjustmentHistoryData& data) const override { return data.rows.isEmpty(); }

private:
    std::shared_ptr<ReportsStockAdjustmentHistoryLocalDatasource> datasource_;
};

}  // namespace reports
