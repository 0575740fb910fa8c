#include "features/reports/presentation/cubit/stock_adjustment_history_cubit.h"

#include <QCoro/QCoroFuture>

namespace reports {

StockAdjustmentHistoryCubit::StockAdjustmentHistoryCubit(
    std::shared_ptr<ReportsStockAdjustmentHistoryLocalDatasource> datasource, ReportClock clock, QObject* parent)
    : ReportPagingCubit(Rules{false, std::nullopt}, std::move(clock), parent), datasource_(std::move(datasource)) {}

QCoro::Task<StockAdjustmentHistoryData> StockAdjustmentHistoryCubit::fetchData(ReportFilterState filters) {
    auto datasource = datasource_;
    auto future = datasource->fetch(filters, page());
    co_return co_await future;
}

}  // namespace reports
