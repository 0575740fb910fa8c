#include "features/reports/presentation/cubit/profit_report_cubit.h"

#include <QCoro/QCoroFuture>

namespace reports {

ProfitReportCubit::ProfitReportCubit(std::shared_ptr<ProfitReportRepository> repository, ReportClock clock, QObject* parent)
    : ReportPagingCubit(Rules{false, std::nullopt}, std::move(clock), parent),
      repository_(std::move(repository)) {}

QCoro::Task<> ProfitReportCubit::changeSort(QString key) {
    applySort(key);
    auto task = load();
    co_await task;
}

QCoro::Task<ProfitReportData> ProfitReportCubit::fetchData(ReportFilterState filters) {
    auto repository = repository_;
    auto future = repository->fetch(filters, page(), ascending(), sortKey());
    co_return co_await future;
}

}  // namespace reports
