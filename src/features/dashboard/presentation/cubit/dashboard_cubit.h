#pragma once

#include "core/state/cubit.h"
#include "features/dashboard/presentation/cubit/dashboard_state.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace dashboard {

class DashboardRepository;

// The dashboard page's state: one load at a time; a failed load keeps the previous data.
class DashboardCubit : public Cubit<DashboardState> {
public:
    explicit DashboardCubit(std::shared_ptr<DashboardRepository> repository);

    QCoro::Task<> loadDashboard();
    // Ignored while a load runs.
    QCoro::Task<> refresh();

private:
    QCoro::Task<> fetchAndEmit();

    std::shared_ptr<DashboardRepository> repository_;
    // Kept totals were rebuilt while a load ran, which may have read them before: load again.
    bool reloadAfterLoad_ = false;
};

}  // namespace dashboard
