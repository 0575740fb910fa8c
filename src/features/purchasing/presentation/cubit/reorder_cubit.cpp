#include "features/purchasing/presentation/cubit/reorder_cubit.h"

#include "core/state/settled.h"

#include <QCoro/QCoroFuture>

namespace purchasing {

ReorderCubit::ReorderCubit(std::shared_ptr<ReorderDatasource> datasource, Clock clock, QObject* parent)
    : Cubit(ReorderState{}, parent), datasource_(std::move(datasource)), clock_(std::move(clock)) {
    if (!clock_) clock_ = [] { return QDateTime::currentDateTime(); };
}

QCoro::Task<> ReorderCubit::load(int periodDays, int targetDays) {
    auto alive = lifeGuard();
    const int load = ++loads_;
    ReorderState loading = state();
    loading.status = ReorderStatus::loading;
    loading.periodDays = periodDays;
    loading.targetDays = targetDays;
    emit(std::move(loading));
    auto reading = settled(datasource_->suggestions(periodDays, targetDays, clock_()));
    const auto result = co_await reading;
    // An answer to an earlier choice is dropped: the latest one decides.
    if (!*alive || load != loads_) co_return;
    ReorderState next = state();
    if (result.isFailure()) {
        next.status = ReorderStatus::failure;
        next.error = result.error().message;
    } else {
        next.status = ReorderStatus::ready;
        next.suggestions = result.data();
        next.error.clear();
    }
    emit(std::move(next));
}

}  // namespace purchasing
