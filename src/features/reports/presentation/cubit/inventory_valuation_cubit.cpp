#include "features/reports/presentation/cubit/inventory_valuation_cubit.h"

#include <QCoro/QCoroFuture>

namespace reports {

InventoryValuationCubit::InventoryValuationCubit(std::shared_ptr<InventoryValuationLocalDatasource> datasource,
                                                 ReportClock clock, QObject* parent)
    : ReportPagingCubit(Rules{true, ReportExtraKeys::categoryId}, std::move(clock), parent),
      datasource_(std::move(datasource)) {}

QCoro::Task<> InventoryValuationCubit::changeSort(QString key) {
    applySort(key);
    auto task = load();
    co_await task;
}

QCoro::Task<InventoryValuationData> InventoryValuationCubit::fetchData(ReportFilterState filters) {
    auto datasource = datasource_;
    auto future = datasource->fetch(filters, page(), ascending(), sortKey());
    co_return co_await future;
}

}  // namespace reports
