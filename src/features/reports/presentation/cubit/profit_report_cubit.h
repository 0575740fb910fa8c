#pragma once

#include "features/reports/data/repositories/profit_report_repository.h"
#include "features/reports/presentation/cubit/report_paging_cubit.h"

#include <memory>

namespace reports {

class ProfitReportCubit : public ReportPagingCubit<ProfitReportData> {
public:
    explicit ProfitReportCubit(std::shared_ptr<ProfitReportRepository> repository, ReportClock clock = {}, QObject* parent = nullptr);

    QCoro::Task<> changeSort(QString key);
    QCoro::Task<ProfitReportData> fetchData(ReportFilterState filters) override;
    // True when the page has no rows, whatever the total.
    bool isEmptyResult(const ProfitReportData& data) const override { return data.rows.isEmpty(); }

private:
    std::shared_ptr<ProfitReportRepository> repository_;
};

}  // namespace reports
