#pragma once

#include "features/reports/data/datasources/out_of_stock_local_datasource.h"
#include "features/reports/presentation/cubit/report_paging_cubit.h"

#include <memory>

namespace reports {

class OutOfStockCubit : public ReportPagingCubit<OutOfStockData> {
public:
    explicit OutOfStockCubit(std::shared_ptr<OutOfStockLocalDatasource> datasource, ReportClock clock = {},
                             QObject* parent = nullptr);

    QCoro::Task<OutOfStockData> fetchData(ReportFilterState filters) override;
    // Every row of the report as filtered now, for an export.
    ReportRowStream<OutOfStockRow> everyRow() const {
        return [datasource = datasource_, filters = state().filters](std::function<void(const OutOfStockRow&)> onRow) {
            return datasource->forEachRow(filters, std::move(onRow));
        };
    }
    // True when the page has no rows, whatever the total.
    bool isEmptyResult(const OutOfStockData& data) const override { return data.rows.isEmpty(); }

private:
    std::shared_ptr<OutOfStockLocalDatasource> datasource_;
};

}  // namespace reports
