#pragma once

#include "features/reports/data/datasources/profit_report_local_datasource.h"
#include "features/reports/presentation/cubit/report_paging_cubit.h"

#include <memory>

namespace reports {

class ProfitReportCubit : public ReportPagingCubit<ProfitReportData> {
public:
    explicit ProfitReportCubit(std::shared_ptr<ProfitReportLocalDataSource> datasource, ReportClock clock = {},
                               QObject* parent = nullptr);

    QCoro::Task<> changeSort(QString key);
    QCoro::Task<ProfitReportData> fetchData(ReportFilterState filters) override;
    // True when the page has no rows, whatever the total.
    bool isEmptyResult(const ProfitReportData& data) const override { return data.rows.isEmpty(); }

private:
    std::shared_ptr<ProfitReportLocalDataSource> datasource_;
};

}  // namespace reports
