#include "features/reports/presentation/cubit/stock_movement_cubit.h"

#include <QCoro/QCoroFuture>

namespace reports {

StockMovementCubit::StockMovementCubit(std::shared_ptr<StockMovementRepository> repository, ReportClock clock, QObject* parent)
    : ReportPagingCubit(Rules{false, std::nullopt}, std::move(clock), parent),
      repository_(std::move(repository)) {}

QCoro::Task<StockMovementData> StockMovementCubit::fetchData(ReportFilterState filters) {
    auto repository = repository_;
    auto future = repository->fetch(filters, page());
    co_return co_await future;
}

}  // namespace reports
