#include "features/stock_adjustment_history/presentation/cubit/stock_adjustment_history_cubit.h"

#include <QCoro/QCoroFuture>

namespace stock_adjustment_history {

using Status = StockAdjustmentHistoryStatus;

StockAdjustmentHistoryCubit::StockAdjustmentHistoryCubit(std::shared_ptr<StockAdjustmentHistoryDatasource> datasource,
                                                         StockAdjustmentHistoryState initial)
    : Cubit(std::move(initial)), datasource_(std::move(datasource)) {}

QCoro::Task<> StockAdjustmentHistoryCubit::loadAdjustments() {
    auto alive = lifeGuard();
    emitIfChanged(state().copyWith({.status = Status::loading, .loading = true, .clearError = true}));
    auto datasource = datasource_;
    std::optional<ApiResult<AdjustmentList>> result;
    try {
        auto future = datasource->getAdjustments();
        result.emplace(co_await future);
    } catch (...) {
        if (!*alive) co_return;
        emitIfChanged(state().copyWith(
            {.status = Status::error, .loading = false, .error = QString::fromLatin1(kUnexpectedError)}));
        co_return;
    }
    if (!*alive) co_return;
    if (result->isSuccess()) {
        emitIfChanged(state().copyWith({.status = Status::loaded,
                                        .adjustments = SharedAdjustmentList(std::move(*result).data()),
                                        .loading = false}));
    } else {
        emitIfChanged(state().copyWith({.status = Status::error, .loading = false, .error = result->error().message}));
    }
}

void StockAdjustmentHistoryCubit::updateSearchText(const QString& text) {
    emitIfChanged(state().copyWith({.searchText = text}));
}

void StockAdjustmentHistoryCubit::updateDateRange(DateRangeFilter range) {
    emitIfChanged(state().copyWith({.selectedDateRange = range}));
}

void StockAdjustmentHistoryCubit::updateReason(std::optional<AdjustmentReason> reason) {
    emitIfChanged(state().copyWith({.selectedReason = reason, .clearSelectedReason = !reason}));
}

void StockAdjustmentHistoryCubit::updateStatus(std::optional<AdjustmentStatus> status) {
    emitIfChanged(state().copyWith({.selectedStatus = status, .clearSelectedStatus = !status}));
}

void StockAdjustmentHistoryCubit::updateEmployee(std::optional<QString> name) {
    emitIfChanged(state().copyWith({.selectedEmployee = name, .clearSelectedEmployee = !name}));
}

void StockAdjustmentHistoryCubit::resetFilters() {
    emitIfChanged(state().copyWith({.searchText = QString(),
                                    .selectedDateRange = DateRangeFilter::last30Days,
                                    .clearSelectedReason = true,
                                    .clearSelectedStatus = true,
                                    .clearSelectedEmployee = true}));
}

void StockAdjustmentHistoryCubit::selectAdjustment(const AdjustmentModel& adjustment) {
    const auto& selected = state().selectedAdjustment;
    if (selected && selected->id == adjustment.id) return;
    emitIfChanged(state().copyWith({.selectedAdjustment = std::optional<AdjustmentModel>(adjustment)}));
}

void StockAdjustmentHistoryCubit::clearSelection() {
    emitIfChanged(state().copyWith({.selectedAdjustment = std::optional<AdjustmentModel>()}));
}

}  // namespace stock_adjustment_history
