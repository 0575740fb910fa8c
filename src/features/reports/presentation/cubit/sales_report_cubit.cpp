#include "features/reports/presentation/cubit/sales_report_cubit.h"

#include <QCoro/QCoroFuture>

namespace reports {

SalesReportCubit::SalesReportCubit(std::shared_ptr<SalesReportLocalDataSource> datasource, ReportClock clock,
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
    auto alive = lifeGuard();
    if (!cache_ || !(cache_->filters == state().filters)) {
        auto task = load();
        co_await task;
        co_return;
    }
    const auto mine = beginLoad();
    emit(state().copyWith(ReportStatus::loading));
    const ReportFilterState filters = state().filters;
    auto datasource = datasource_;
    std::optional<SalesReportRows> rows;
    std::optional<QString> error;
    try {
        auto future = datasource->fetchRows(filters, page(), ascending(), sortKey());
        rows.emplace(co_await future);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("Unknown error");
    }
    if (!*alive || !isLatestLoad(mine)) co_return;
    if (error) {
        emit(state().copyWith(ReportStatus::error, std::nullopt, std::nullopt, *error));
        co_return;
    }
    SalesReportData data{cache_->summary, cache_->trend, std::move(rows->rows), rows->total};
    const ReportStatus status = isEmptyResult(data) ? ReportStatus::empty : ReportStatus::loaded;
    emit(state().copyWith(status, std::nullopt, std::move(data)));
}

}  // namespace reports
