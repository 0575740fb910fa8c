#include "features/reports/presentation/cubit/out_of_stock_cubit.h"

#include <QCoro/QCoroFuture>

namespace reports {

OutOfStockCubit::OutOfStockCubit(std::shared_ptr<OutOfStockRepository> repository, ReportClock clock, QObject* parent)
    : ReportPagingCubit(Rules{true, ReportExtraKeys::supplierId}, std::move(clock), parent),
      repository_(std::move(repository)) {}

QCoro::Task<OutOfStockData> OutOfStockCubit::fetchData(ReportFilterState filters) {
    auto repository = repository_;
    auto future = repository->fetch(filters, page());
    co_return co_await future;
}

}  // namespace reports
