#include "features/purchasing/presentation/cubit/purchase_orders_cubit.h"

#include "core/localization/localization.h"
#include "core/state/settled.h"

#include <QCoro/QCoroFuture>

namespace purchasing {

PurchaseOrdersCubit::PurchaseOrdersCubit(std::shared_ptr<PurchaseOrderDatasource> datasource, QObject* parent)
    : Cubit(PurchaseOrdersState{}, parent), datasource_(std::move(datasource)) {}

QString PurchaseOrdersCubit::failureText(const ApiErrorModel& error) {
    using Refusal = PurchaseOrderDatasource::Refusal;
    if (const auto refusal = error.kind.as<Refusal>()) {
        switch (*refusal) {
        case Refusal::noLines: return trKey("purchaseOrders.errors.noLines");
        case Refusal::badLine: return trKey("purchaseOrders.errors.badLine");
        case Refusal::noSupplier: return trKey("purchaseOrders.errors.noSupplier");
        case Refusal::noSuchOrder: return trKey("purchaseOrders.errors.noSuchOrder");
        case Refusal::notDraft: return trKey("purchaseOrders.errors.notDraft");
        case Refusal::cancelled: return trKey("purchaseOrders.errors.cancelled");
        }
    }
    return trKey(QStringLiteral("purchaseOrders.errors.failed"));
}

QCoro::Task<> PurchaseOrdersCubit::load(OrderFilter filter) {
    auto alive = lifeGuard();
    const int load = ++loads_;
    PurchaseOrdersState loading = state();
    loading.status = OrdersStatus::loading;
    loading.filter = filter;
    emit(std::move(loading));
    auto reading = settled(datasource_->orders(filter));
    const auto result = co_await reading;
    // An answer to an earlier filter is dropped: the latest one decides.
    if (!*alive || load != loads_) co_return;
    PurchaseOrdersState next = state();
    if (result.isFailure()) {
        next.status = OrdersStatus::failure;
        next.error = failureText(result.error());
        ++next.failures;
    } else {
        next.status = OrdersStatus::ready;
        next.orders = result.data();
    }
    emit(std::move(next));
}

QCoro::Task<> PurchaseOrdersCubit::reload() {
    auto alive = lifeGuard();
    auto loading = load(state().filter);
    co_await loading;
    if (!*alive || !state().current) co_return;
    auto opening = open(state().current->id);
    co_await opening;
}

QCoro::Task<> PurchaseOrdersCubit::open(QString id) {
    auto alive = lifeGuard();
    auto reading = settled(datasource_->order(id));
    const auto result = co_await reading;
    if (!*alive) co_return;
    PurchaseOrdersState next = state();
    if (result.isFailure()) {
        next.error = failureText(result.error());
        ++next.failures;
        next.current.reset();
    } else {
        next.current = result.data();
    }
    emit(std::move(next));
}

void PurchaseOrdersCubit::closeOrder() {
    PurchaseOrdersState next = state();
    next.current.reset();
    emit(std::move(next));
}

QCoro::Task<bool> PurchaseOrdersCubit::written(QFuture<ApiResult<bool>> writing) {
    auto alive = lifeGuard();
    auto settling = settled(std::move(writing));
    auto result = co_await settling;
    if (!*alive) co_return false;
    if (result.isFailure()) {
        PurchaseOrdersState next = state();
        next.error = failureText(result.error());
        ++next.failures;
        emit(std::move(next));
        co_return false;
    }
    auto reloading = reload();
    co_await reloading;
    co_return *alive;
}

QCoro::Task<std::optional<QStringList>> PurchaseOrdersCubit::createDrafts(QList<OrderInput> inputs) {
    auto alive = lifeGuard();
    auto writing = settled(datasource_->createDrafts(std::move(inputs)));
    const auto result = co_await writing;
    if (!*alive) co_return std::nullopt;
    if (result.isFailure()) {
        PurchaseOrdersState next = state();
        next.error = failureText(result.error());
        ++next.failures;
        emit(std::move(next));
        co_return std::nullopt;
    }
    auto reloading = load(state().filter);
    co_await reloading;
    co_return result.data();
}

QCoro::Task<bool> PurchaseOrdersCubit::updateDraft(QString id, OrderInput input) {
    auto done = written(datasource_->updateDraft(std::move(id), std::move(input)));
    co_return co_await done;
}

QCoro::Task<bool> PurchaseOrdersCubit::markSent(QString id) {
    auto done = written(datasource_->markSent(std::move(id)));
    co_return co_await done;
}

QCoro::Task<bool> PurchaseOrdersCubit::cancel(QString id) {
    auto done = written(datasource_->cancel(std::move(id)));
    co_return co_await done;
}

}  // namespace purchasing
