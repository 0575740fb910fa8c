#pragma once

#include "features/reports/data/datasources/low_stock_local_datasource.h"
#include "features/reports/presentation/cubit/report_paging_cubit.h"

#include <memory>

namespace reports {

class LowStockCubit : public ReportPagingCubit<LowStockData> {
public:
    explicit LowStockCubit(std::shared_ptr<LowStockLocalDatasource> datasource, ReportClock clock = {},
                           QObject* parent = nullptr);

    QCoro::Task<LowStockData> fetchData(ReportFilterState filters) override;
    // Every row of the report as filtered now, for an export.
    ReportRowStream<LowStockRow> everyRow() const {
        return [datasource = datasource_, filters = state().filters](std::function<void(const LowStockRow&)> onRow) {
            return datasource->forEachRow(filters, std::move(onRow));
        };
    }
    // True when the page has no rows, whatever the total.
    bool isEmptyResult(const LowStockData& data) const override { return data.rows.isEmpty(); }

private:
    std::shared_ptr<LowStockLocalDatasource> datasource_;
};

}  // namespace reports
