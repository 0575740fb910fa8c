#include "features/unit/presentation/cubit/unit_cubit.h"

#include "core/state/settled.h"
#include "features/unit/data/repositories/unit_repository.h"

#include <QCoro/QCoroFuture>

namespace {
QString nameTaken(const QString& name) {
    return QStringLiteral("A unit named \"") + name + QStringLiteral("\" already exists");
}
}  // namespace

UnitCubit::UnitCubit(std::shared_ptr<UnitRepository> repository, QObject* parent)
    : Cubit(UnitInitial{}, parent), repository_(std::move(repository)) {}

QCoro::Task<> UnitCubit::getUnits() {
    auto alive = lifeGuard();
    auto repository = repository_;
    emit(UnitLoading{});
    auto pending = settled(repository->getUnits());
    const auto result = co_await pending;
    if (!*alive) co_return;
    if (result.isSuccess()) {
        emit(GetUnitSuccess{result.data()});
    } else {
        emit(UnitFailure{result.error().message});
    }
}

QCoro::Task<bool> UnitCubit::nameIsFree(QString name, std::optional<qint64> excludeId) {
    auto alive = lifeGuard();
    auto repository = repository_;
    bool taken = false;
    try {
        taken = co_await repository->isUnitNameTaken(name, excludeId);
    } catch (const std::exception& e) {
        // The name check reports database errors by throwing; show them like any failure.
        if (*alive) emit(UnitFailure{QString::fromUtf8(e.what())});
        co_return false;
    }
    if (!*alive) co_return false;
    if (taken) emit(UnitFailure{nameTaken(name)});
    co_return !taken;
}

QCoro::Task<> UnitCubit::addUnit(QString name, QString symbol) {
    auto alive = lifeGuard();
    auto checking = nameIsFree(name, std::nullopt);
    const bool free = co_await checking;
    if (!free || !*alive) co_return;
    auto repository = repository_;
    auto pending = settled(repository->addUnit(name, symbol));
    const auto result = co_await pending;
    if (!*alive) co_return;
    if (result.isSuccess()) {
        co_await getUnits();
    } else {
        emit(UnitFailure{result.error().message});
    }
}

QCoro::Task<> UnitCubit::editUnit(qint64 id, QString name, QString symbol) {
    auto alive = lifeGuard();
    auto checking = nameIsFree(name, id);
    const bool free = co_await checking;
    if (!free || !*alive) co_return;
    auto repository = repository_;
    auto pending = settled(repository->updateUnit(id, name, symbol));
    const auto result = co_await pending;
    if (!*alive) co_return;
    if (result.isSuccess()) {
        emit(UnitUpdateSuccess{});
        co_await getUnits();
    } else {
        emit(UnitFailure{result.error().message});
    }
}

QCoro::Task<> UnitCubit::deleteUnit(qint64 id) {
    auto alive = lifeGuard();
    auto repository = repository_;
    auto pending = settled(repository->deleteUnit(id));
    const auto result = co_await pending;
    if (!*alive) co_return;
    if (result.isSuccess()) {
        emit(UnitDeleteSuccess{});
    } else {
        emit(UnitFailure{result.error().message});
    }
    co_await getUnits();
}
