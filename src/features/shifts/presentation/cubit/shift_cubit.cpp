#include "features/shifts/presentation/cubit/shift_cubit.h"

#include "core/state/settled.h"

#include <type_traits>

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

void ShiftCubit::showWorking() {
    ShiftState working = state();
    working.status = ShiftStatus::working;
    emit(working);
}

template <typename Pending>
QCoro::Task<> ShiftCubit::afterWrite(Pending write, ShiftAction action) {
    auto alive = lifeGuard();
    auto writing = settled(std::move(write));
    const auto result = co_await writing;
    if (!*alive) co_return;
    if (result.isFailure()) {
        fail(result.error());
        co_return;
    }
    std::optional<ZReport> report;
    if constexpr (std::is_same_v<std::decay_t<decltype(result)>, ApiResult<ZReport>>) report = result.data();
    auto finishing = finish(action, std::move(report));
    co_await finishing;
}

QCoro::Task<> ShiftCubit::open(double openingFloat, QString by) {
    auto alive = lifeGuard();
    if (state().status == ShiftStatus::working) co_return;
    showWorking();
    auto writing = afterWrite(datasource_->open(openingFloat, by), ShiftAction::opened);
    co_await writing;
}

QCoro::Task<> ShiftCubit::move(MovementKind kind, double amount, QString reason, QString by) {
    auto alive = lifeGuard();
    if (state().status == ShiftStatus::working) co_return;
    showWorking();
    auto writing = afterWrite(datasource_->recordMovement(kind, amount, reason, by), ShiftAction::moved);
    co_await writing;
}

QCoro::Task<> ShiftCubit::closeShift(ShiftCount count, QString by, bool asAdministrator) {
    auto alive = lifeGuard();
    if (state().status == ShiftStatus::working || !state().open) co_return;
    showWorking();
    auto writing =
        afterWrite(datasource_->close(state().open->shift.id, count, by, asAdministrator), ShiftAction::closed);
    co_await writing;
}

QCoro::Task<> ShiftCubit::recordDrawerOpened(QString reason, QString by) {
    auto alive = lifeGuard();
    auto writing = afterWrite(datasource_->recordDrawerOpened(reason, by), ShiftAction::drawer);
    co_await writing;
}

}  // namespace shifts
