#include "features/update/presentation/cubit/update_cubit.h"

#include "core/logger/debug_logger.h"
#include "features/update/data/repositories/update_repository.h"

namespace UpdateStates {

QString name(const UpdateState& state) {
    struct Namer {
        QString operator()(const UpdateInitial&) const { return QStringLiteral("UpdateInitial"); }
        QString operator()(const UpdateChecking&) const { return QStringLiteral("UpdateChecking"); }
        QString operator()(const UpdateUpToDate&) const { return QStringLiteral("UpdateUpToDate"); }
        QString operator()(const UpdateCheckFailed&) const { return QStringLiteral("UpdateCheckFailed"); }
        QString operator()(const UpdateForceRequired&) const { return QStringLiteral("UpdateForceRequired"); }
        QString operator()(const UpdateOptionalAvailable&) const { return QStringLiteral("UpdateOptionalAvailable"); }
    };
    return std::visit(Namer{}, state);
}

}  // namespace UpdateStates

UpdateCubit::UpdateCubit(std::shared_ptr<UpdateRepository> repository, QObject* parent)
    : Cubit(UpdateInitial{}, parent), repository_(std::move(repository)) {
    DebugLogger::log(QStringLiteral("[UpdateCubit] constructed"));
}

QCoro::Task<> UpdateCubit::checkForUpdate() {
    auto alive = lifeGuard();
    DebugLogger::log(QStringLiteral("[UpdateCubit] checkForUpdate() called, emitting UpdateChecking"));
    emit(UpdateChecking{});
    auto repository = repository_;
    const auto result = co_await repository->checkForUpdate();
    if (!*alive) co_return;
    if (result.isFailure()) {
        DebugLogger::log(QStringLiteral("[UpdateCubit] emitting UpdateCheckFailed: ") + result.error().message);
        emit(UpdateCheckFailed{});
        co_return;
    }
    UpdateState next = _stateFor(result.data());
    DebugLogger::log(QStringLiteral("[UpdateCubit] emitting ") + UpdateStates::name(next) +
                     QStringLiteral(" (decision=") + UpdateDecisionTypes::toString(result.data().type) +
                     QLatin1Char(')'));
    emit(std::move(next));
}

UpdateState UpdateCubit::_stateFor(const UpdateDecision& decision) {
    switch (decision.type) {
    case UpdateDecisionType::forceRequired:
        if (decision.remote)
            return UpdateForceRequired{decision.installedVersion, decision.remote->minimumVersion,
                                       decision.remote->releaseNotes, decision.remote->downloadUrl};
        break;
    case UpdateDecisionType::optionalUpdate:
        if (decision.remote)
            return UpdateOptionalAvailable{decision.installedVersion, decision.remote->latestVersion,
                                           decision.remote->releaseNotes, decision.remote->downloadUrl};
        break;
    case UpdateDecisionType::upToDate: break;
    }
    return UpdateUpToDate{};
}
