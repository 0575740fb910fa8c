#include "features/reports/presentation/cubit/low_stock_cubit.h"

#include <QCoro/QCoroFuture>

namespace reports {

LowStockCubit::LowStockCubit(std::shared_ptr<LowStockRepository> repository, ReportClock clock, QObject* parent)
    : ReportPagingCubit(Rules{true, ReportExtraKeys::supplierId}, std::move(clock), parent),
      repository_(std::move(repository)) {}

QCoro::Task<LowStockData> LowStockCubit::fetchData(ReportFilterState filters) {
    auto repository = repository_;
    auto future = repository->fetch(filters, page());
    co_return co_await future;
}

}  // namespace reports
