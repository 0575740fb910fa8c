#pragma once

#include "core/state/cubit.h"
#include "features/update/data/models/update_decision.h"
#include "features/update/presentation/cubit/update_state.h"

#include <QCoro/QCoroTask>

#include <memory>

class UpdateRepository;

// One update check for one gate.
class UpdateCubit : public Cubit<UpdateState> {
    Q_OBJECT
public:
    explicit UpdateCubit(std::shared_ptr<UpdateRepository> repository, QObject* parent = nullptr);

    // Completes after the last state is emitted.
    QCoro::Task<> checkForUpdate();

    static UpdateState _stateFor(const UpdateDecision& decision);

private:
    std::shared_ptr<UpdateRepository> repository_;
};
