#include "features/reports/presentation/cubit/stock_adjustment_history_cubit.h"

#include <QCoro/QCoroFuture>

namespace reports {

StockAdjustmentHistoryCubit::StockAdjustmentHistoryCubit(std::shared_ptr<ReportsStockAdjustmentHistoryRepository> repository, ReportClock clock, QObject* parent)
    : ReportPagingCubit(Rules{false, std::nullopt}, std::move(clock), parent),
      repository_(std::move(repository)) {}

QCoro::Task<StockAdjustmentHistoryData> StockAdjustmentHistoryCubit::fetchData(ReportFilterState filters) {
    auto repository = repository_;
    auto future = repository->fetch(filters, page());
    co_return co_await future;
}

}  // namespace reports
