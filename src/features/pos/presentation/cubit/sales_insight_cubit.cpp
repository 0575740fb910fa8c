#include "features/pos/presentation/cubit/sales_insight_cubit.h"

#include "core/state/settled.h"
#include "features/pos/data/datasources/pos_datasource.h"

#include <QCoro/QCoroFuture>
#include <QDate>

SalesInsightCubit::SalesInsightCubit(std::shared_ptr<PosDatasource> datasource, QObject* parent, Today today)
    : Cubit(SalesInsightState{}, parent), datasource_(std::move(datasource)), today_(std::move(today)) {}

QCoro::Task<> SalesInsightCubit::load() {
    auto alive = lifeGuard();
    auto datasource = datasource_;
    auto reading = settled(datasource->getSalesInsight(today_ ? today_() : QDate::currentDate()));
    const auto result = co_await reading;
    if (!*alive || result.isFailure()) co_return;
    emitIfChanged(SalesInsightState{true, result.data()});
}
