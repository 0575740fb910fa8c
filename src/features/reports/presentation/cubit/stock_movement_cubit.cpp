#include "features/reports/presentation/cubit/stock_movement_cubit.h"

#include <QCoro/QCoroFuture>

namespace reports {

StockMovementCubit::StockMovementCubit(std::shared_ptr<StockMovementLocalDatasource> datasource, ReportClock clock,
                                       QObject* parent)
    : ReportPagingCubit(Rules{false, std::nullopt}, std::move(clock), parent), datasource_(std::move(datasource)) {}

StockMovementCubit::~StockMovementCubit() { stopFigures(); }

void StockMovementCubit::stopFigures() {
    if (figuresStop_) figuresStop_->store(true);
    figuresStop_.reset();
}

QCoro::Task<> StockMovementCubit::changePage(int page) {
    pageChange_ = true;
    auto task = ReportPagingCubit::changePage(page);
    co_await task;
}

QCoro::Task<StockMovementData> StockMovementCubit::fetchData(ReportFilterState filters) {
    stopFigures();
    const bool pageChange = std::exchange(pageChange_, false);
    auto datasource = datasource_;
    auto future = datasource->fetch(filters, page(), std::nullopt, StockMovementLocalDatasource::Reading::pageFirst);
    StockMovementData data = co_await future;
    if (data.figuresPending && pageChange && figures_ && figures_->first == filters) {
        data.summary = figures_->second.summary;
        data.trend = figures_->second.trend;
        data.total = figures_->second.total;
        data.figuresPending = false;
    }
    co_return data;
}

void StockMovementCubit::answered() {
    // Started only once the page is the state, so that the figures cannot answer before it.
    if (!state().data || !state().data->figuresPending) return;
    figuresStop_ = std::make_shared<std::atomic<bool>>(false);
    completeFigures(state().filters, latestLoad(), figuresStop_);
}

QCoro::Task<> StockMovementCubit::completeFigures(ReportFilterState filters, std::uint64_t load,
                                                  std::shared_ptr<std::atomic<bool>> stop) {
    auto alive = lifeGuard();
    auto datasource = datasource_;
    std::optional<StockMovementData> figures;
    std::optional<QString> error;
    try {
        auto future = datasource->fetchFigures(filters, stop);
        figures.emplace(co_await future);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!*alive || stop->load() || !isLatestLoad(load) || !state().data || !state().data->figuresPending) co_return;
    if (error) {
        emit(state().copyWith(ReportStatus::error, std::nullopt, std::nullopt, *error));
        co_return;
    }
    figures_.emplace(filters, *figures);
    StockMovementData data = *state().data;
    data.summary = figures->summary;
    data.trend = figures->trend;
    data.total = figures->total;
    data.figuresPending = false;
    emit(state().copyWith(std::nullopt, std::nullopt, std::move(data)));
}

}  // namespace reports
