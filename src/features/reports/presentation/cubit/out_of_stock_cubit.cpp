#include "features/reports/presentation/cubit/out_of_stock_cubit.h"

#include <QCoro/QCoroFuture>

namespace reports {

OutOfStockCubit::OutOfStockCubit(std::shared_ptr<OutOfStockLocalDatasource> datasource, ReportClock clock,
                                 QObject* parent)
    : ReportPagingCubit(Rules{true, ReportExtraKeys::supplierId}, std::move(clock), parent),
      datasource_(std::move(datasource)) {}

QCoro::Task<OutOfStockData> OutOfStockCubit::fetchData(ReportFilterState filters) {
    auto datasource = datasource_;
    auto future = datasource->fetch(filters, page());
    co_return co_await future;
}

}  // namespace reports
