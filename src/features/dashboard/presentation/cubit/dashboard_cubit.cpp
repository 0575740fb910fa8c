#include "features/dashboard/presentation/cubit/dashboard_cubit.h"

#include "core/database/kept_totals_notice.h"
#include "core/state/settled.h"
#include "features/dashboard/data/repositories/dashboard_repository.h"

#include <utility>

namespace dashboard {

DashboardCubit::DashboardCubit(std::shared_ptr<DashboardRepository> repository)
    : Cubit<DashboardState>(DashboardState{}), repository_(std::move(repository)) {
    // The figures shown may be those just repaired.
    connect(&KeptTotalsNotice::instance(), &KeptTotalsNotice::rebuilt, this, [this] {
        if (state().isLoading)
            reloadAfterLoad_ = true;
        else
            loadDashboard();
    });
}

QCoro::Task<> DashboardCubit::loadDashboard() {
    DashboardState::Changes changes;
    changes.clearErrorMessage = true;
    emit(state().copyWith(true, std::move(changes)));
    auto fetching = fetchAndEmit();
    co_await fetching;
}

QCoro::Task<> DashboardCubit::refresh() {
    if (state().isLoading) co_return;
    auto loading = loadDashboard();
    co_await loading;
}

QCoro::Task<> DashboardCubit::fetchAndEmit() {
    auto alive = lifeGuard();
    const std::shared_ptr<DashboardRepository> repository = repository_;
    auto loading = settled(repository->getDashboard());
    const ApiResult<DashboardModel> result = co_await loading;
    if (!*alive) co_return;
    if (result.isFailure()) {
        DashboardState::Changes changes;
        changes.errorMessage = result.error().message;
        emit(state().copyWith(false, std::move(changes)));
        if (std::exchange(reloadAfterLoad_, false)) loadDashboard();
        co_return;
    }
    const DashboardModel& model = result.data();
    DashboardState::Changes changes;
    changes.summary = model.summary;
    changes.topSellingProducts = model.topSellingProducts;
    changes.lowStockProducts = model.lowStockProducts;
    changes.recentSales = model.recentSales;
    changes.recentStockEntries = model.recentStockEntries;
    changes.businessInsights = model.businessInsights;
    changes.weeklyRevenue = model.weeklyRevenue;
    changes.weeklyOrders = model.weeklyOrders;
    changes.day = model.day;
    emit(state().copyWith(false, std::move(changes)));
    if (std::exchange(reloadAfterLoad_, false)) loadDashboard();
}

}  // namespace dashboard
