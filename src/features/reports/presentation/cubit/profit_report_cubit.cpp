#include "features/reports/presentation/cubit/profit_report_cubit.h"

#include <QCoro/QCoroFuture>

namespace reports {

ProfitReportCubit::ProfitReportCubit(std::shared_ptr<ProfitReportLocalDatasource> datasource, ReportClock clock,
                                     QObject* parent)
    : ReportPagingCubit(Rules{false, std::nullopt}, std::move(clock), parent), datasource_(std::move(datasource)) {}

QCoro::Task<> ProfitReportCubit::changeSort(QString key) {
    applySort(key);
    auto task = load();
    co_await task;
}

QCoro::Task<ProfitReportData> ProfitReportCubit::fetchData(ReportFilterState filters) {
    auto datasource = datasource_;
    auto future = datasource->fetch(filters, page(), ascending(), sortKey());
    co_return co_await future;
}

}  // namespace reports
