#include "features/unit/presentation/cubit/unit_cubit.h"

#include "core/state/settled.h"
#include "features/unit/data/datasources/unit_local_datasource.h"

#include <QCoro/QCoroFuture>

namespace {
QString nameTaken(const QString& name) {
    return QStringLiteral("A unit named \"") + name + QStringLiteral("\" already exists");
}
}  // namespace

UnitCubit::UnitCubit(std::shared_ptr<UnitLocalDatasource> datasource, QObject* parent)
    : Cubit(UnitInitial{}, parent), datasource_(std::move(datasource)) {}

QCoro::Task<> UnitCubit::getUnits() {
    auto alive = lifeGuard();
    auto datasource = datasource_;
    emit(UnitLoading{});
    auto pending = settled(datasource->getUnits());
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
    auto datasource = datasource_;
    bool taken = false;
    try {
        taken = co_await datasource->isUnitNameTaken(name, excludeId);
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
    auto datasource = datasource_;
    auto pending = settled(datasource->addUnit(name, symbol));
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
    auto datasource = datasource_;
    auto pending = settled(datasource->updateUnit(id, name, symbol));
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
    auto datasource = datasource_;
    auto pending = settled(datasource->deleteUnit(id));
    const auto result = co_await pending;
    if (!*alive) co_return;
    if (result.isSuccess()) {
        emit(UnitDeleteSuccess{});
    } else {
        emit(UnitFailure{result.error().message});
    }
    co_await getUnits();
}
