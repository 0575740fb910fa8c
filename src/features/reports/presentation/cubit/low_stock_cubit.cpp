#include "features/reports/presentation/cubit/low_stock_cubit.h"

#include <QCoro/QCoroFuture>

namespace reports {

LowStockCubit::LowStockCubit(std::shared_ptr<LowStockLocalDatasource> datasource, ReportClock clock, QObject* parent)
    : ReportPagingCubit(Rules{true, ReportExtraKeys::supplierId}, std::move(clock), parent),
      datasource_(std::move(datasource)) {}

QCoro::Task<LowStockData> LowStockCubit::fetchData(ReportFilterState filters) {
    auto datasource = datasource_;
    auto future = datasource->fetch(filters, page());
    co_return co_await future;
}

}  // namespace reports
