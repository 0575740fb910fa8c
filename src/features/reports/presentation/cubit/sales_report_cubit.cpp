#include "features/reports/presentation/cubit/sales_report_cubit.h"

#include <QCoro/QCoroFuture>

namespace reports {

SalesReportCubit::SalesReportCubit(std::shared_ptr<SalesReportLocalDatasource> datasource, ReportClock clock,
                                   QObject* parent)
    : ReportPagingCubit(Rules{false, ReportExtraKeys::paymentMethod}, std::move(clock), parent),
      datasource_(std::move(datasource)) {
    setAscendingByDefault(false);
}

QCoro::Task<> SalesReportCubit::changePage(int page) {
    setPage(page);
    auto task = reloadRowsOnly();
    co_await task;
}

QCoro::Task<> SalesReportCubit::changeSort(QString key) {
    applySort(key);
    auto task = reloadRowsOnly();
    co_await task;
}

QCoro::Task<SalesReportData> SalesReportCubit::fetchData(ReportFilterState filters) {
    auto alive = lifeGuard();
    auto datasource = datasource_;
    auto future = datasource->fetch(filters, page(), ascending(), sortKey());
    SalesReportData data = co_await future;
    if (*alive) cache_ = Cache{data.summary, data.trend, filters};
    co_return data;
}

QCoro::Task<> SalesReportCubit::reloadRowsOnly() {
    if (!cache_ || !(cache_->filters == state().filters)) {
        auto task = load();
        co_await task;
        co_return;
    }
    auto task = runLoad(
        [datasource = datasource_, cache = *cache_, page = page(), ascending = ascending(),
         key = sortKey()](ReportFilterState filters) {
            return pageBesideFigures(datasource, cache, std::move(filters), page, ascending, key);
        },
        false);
    co_await task;
}

QCoro::Task<SalesReportData> SalesReportCubit::pageBesideFigures(std::shared_ptr<SalesReportLocalDatasource> datasource,
                                                                 Cache figures, ReportFilterState filters, int page,
                                                                 bool ascending, std::optional<QString> sortKey) {
    auto future = datasource->fetchRows(std::move(filters), page, ascending, std::move(sortKey));
    SalesReportRows rows = co_await future;
    co_return SalesReportData{figures.summary, figures.trend, std::move(rows.rows), rows.total};
}

}  // namespace reports
