#include "features/shifts/presentation/cubit/shift_cubit.h"

#include "core/state/settled.h"

namespace shifts {

ShiftCubit::ShiftCubit(std::shared_ptr<ShiftDatasource> datasource, QObject* parent)
    : Cubit<ShiftState>(ShiftState{}, parent), datasource_(std::move(datasource)) {}

void ShiftCubit::fail(const ApiErrorModel& error) {
    ShiftState next = state();
    next.status = ShiftStatus::failure;
    next.action = ShiftAction::none;
    next.error = error;
    ++next.serial;
    emit(next);
}

QCoro::Task<> ShiftCubit::load() {
    auto alive = lifeGuard();
    auto datasource = datasource_;
    auto reading = settled(datasource->current());
    const auto result = co_await reading;
    if (!*alive) co_return;
    if (result.isFailure()) {
        fail(result.error());
        co_return;
    }
    auto listing = settled(datasource->pastReports(kPastReports));
    const auto past = co_await listing;
    if (!*alive) co_return;
    ShiftState next = state();
    next.status = ShiftStatus::ready;
    next.action = ShiftAction::none;
    next.open = result.data();
    if (past.isSuccess()) next.pastReports = past.data();
    next.error = {};
    emit(next);
}

QCoro::Task<> ShiftCubit::finish(ShiftAction action, std::optional<ZReport> report) {
    auto alive = lifeGuard();
    auto datasource = datasource_;
    auto reading = settled(datasource->current());
    const auto result = co_await reading;
    if (!*alive) co_return;
    auto listing = settled(datasource->pastReports(kPastReports));
    const auto past = co_await listing;
    if (!*alive) co_return;
    ShiftState next = state();
    next.status = ShiftStatus::ready;
    next.action = action;
    if (result.isSuccess()) next.open = result.data();
    if (past.isSuccess()) next.pastReports = past.data();
    if (report) next.closedReport = std::move(report);
    next.error = {};
    ++next.serial;
    emit(next);
}

QCoro::Task<> ShiftCubit::open(double openingFloat, QString by) {
    auto alive = lifeGuard();
    if (state().status == ShiftStatus::working) co_return;
    ShiftState working = state();
    working.status = ShiftStatus::working;
    emit(working);
    auto datasource = datasource_;
    auto writing = settled(datasource->open(openingFloat, by));
    const auto result = co_await writing;
    if (!*alive) co_return;
    if (result.isFailure()) {
        fail(result.error());
        co_return;
    }
    auto finishing = finish(ShiftAction::opened);
    co_await finishing;
}

QCoro::Task<> ShiftCubit::move(MovementKind kind, double amount, QString reason, QString by) {
    auto alive = lifeGuard();
    if (state().status == ShiftStatus::working) co_return;
    ShiftState working = state();
    working.status = ShiftStatus::working;
    emit(working);
    auto datasource = datasource_;
    auto writing = settled(datasource->recordMovement(kind, amount, reason, by));
    const auto result = co_await writing;
    if (!*alive) co_return;
    if (result.isFailure()) {
        fail(result.error());
        co_return;
    }
    auto finishing = finish(ShiftAction::moved);
    co_await finishing;
}

QCoro::Task<> ShiftCubit::closeShift(ShiftCount count, QString by, bool asAdministrator) {
    auto alive = lifeGuard();
    if (state().status == ShiftStatus::working || !state().open) co_return;
    ShiftState working = state();
    working.status = ShiftStatus::working;
    emit(working);
    auto datasource = datasource_;
    auto writing = settled(datasource->close(state().open->shift.id, count, by, asAdministrator));
    const auto result = co_await writing;
    if (!*alive) co_return;
    if (result.isFailure()) {
        fail(result.error());
        co_return;
    }
    auto finishing = finish(ShiftAction::closed, result.data());
    co_await finishing;
}

QCoro::Task<> ShiftCubit::recordDrawerOpened(QString reason, QString by) {
    auto alive = lifeGuard();
    auto datasource = datasource_;
    auto writing = settled(datasource->recordDrawerOpened(reason, by));
    const auto result = co_await writing;
    if (!*alive) co_return;
    if (result.isFailure()) {
        fail(result.error());
        co_return;
    }
    auto finishing = finish(ShiftAction::drawer);
    co_await finishing;
}

}  // namespace shifts
