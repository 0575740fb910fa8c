#pragma once

#include "features/reports/data/datasources/profit_report_local_datasource.h"
#include "features/reports/presentation/cubit/report_paging_cubit.h"

#include <memory>

namespace reports {

class ProfitReportCubit : public ReportPagingCubit<ProfitReportData> {
public:
    explicit ProfitReportCubit(std::shared_ptr<ProfitReportLocalDatasource> datasource, ReportClock clock = {},
                               QObject* parent = nullptr);

    QCoro::Task<> changeSort(QString key);
    QCoro::Task<ProfitReportData> fetchData(ReportFilterState filters) override;
    // Every row of the report as filtered and sorted now, not only the page.
    ReportRowStream<ProfitReportRow> everyRow() const {
        return [datasource = datasource_, filters = state().filters, ascending = ascending(),
                sortKey = sortKey()](std::function<void(const ProfitReportRow&)> onRow) {
            return datasource->forEachRow(filters, ascending, sortKey, std::move(onRow));
        };
    }
    // True when the page has no rows, whatever the total.
    bool isEmptyResult(const ProfitReportData& data) const override { return data.rows.isEmpty(); }

private:
    std::shared_ptr<ProfitReportLocalDatasource> datasource_;
};

}  // namespace reports
