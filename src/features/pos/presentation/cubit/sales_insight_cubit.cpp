#include "features/pos/presentation/cubit/sales_insight_cubit.h"

#include "core/state/settled.h"
#include "features/pos/data/repositories/pos_repository.h"

#include <QCoro/QCoroFuture>
#include <QDate>

SalesInsightCubit::SalesInsightCubit(std::shared_ptr<PosRepository> repository, QObject* parent, Today today)
    : Cubit(SalesInsightState{}, parent), repository_(std::move(repository)), today_(std::move(today)) {}

QCoro::Task<> SalesInsightCubit::load() {
    auto alive = lifeGuard();
    auto repository = repository_;
    auto reading = settled(repository->getSalesInsight(today_ ? today_() : QDate::currentDate()));
    const auto result = co_await reading;
    if (!*alive || result.isFailure()) co_return;
    emitIfChanged(SalesInsightState{true, result.data()});
}
