#include "features/dashboard/presentation/cubit/dashboard_cubit.h"
#include "features/dashboard/data/repositories/dashboard_repository.h"
#include "support/test_env.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace dashboard;

namespace {

// Answers after a short wait with a scripted model or failure, counting the loads.
class ScriptedRepository : public DashboardRepository {
public:
    ScriptedRepository() : DashboardRepository(nullptr) {}

    QCoro::Task<ApiResult<DashboardModel>> getDashboard() override {
        ++calls;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(30);
        co_await timer;
        if (fail) co_return ApiResult<DashboardModel>::failure(QStringLiteral("disk I/O error"));
        co_return Success<DashboardModel>{model};
    }

    int calls = 0;
    bool fail = false;
    DashboardModel model;
};

TEST(DashboardCubit, LoadsOnceAtATimeAndKeepsDataOnFailure) {
    auto repository = std::make_shared<ScriptedRepository>();
    repository->model.summary.todayOrders = 4;
    repository->model.recentSales = {RecentSaleRef{}};
    DashboardCubit cubit(repository);
    EXPECT_FALSE(cubit.state().isLoading);
    EXPECT_FALSE(cubit.state().summary.has_value());

    cubit.loadDashboard();
    EXPECT_TRUE(cubit.state().isLoading);
    cubit.refresh();  // dropped: a load runs
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !cubit.state().isLoading; }));
    EXPECT_EQ(repository->calls, 1);
    ASSERT_TRUE(cubit.state().summary.has_value());
    EXPECT_EQ(cubit.state().summary->todayOrders, 4);

    repository->fail = true;
    cubit.refresh();
    EXPECT_TRUE(cubit.state().isLoading);
    EXPECT_EQ(cubit.state().recentSales.size(), 1);  // shown during the refresh
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !cubit.state().isLoading; }));
    EXPECT_EQ(repository->calls, 2);
    EXPECT_EQ(cubit.state().errorMessage, QStringLiteral("disk I/O error"));
    EXPECT_EQ(cubit.state().summary->todayOrders, 4);
    EXPECT_EQ(cubit.state().recentSales.size(), 1);

    repository->fail = false;
    cubit.loadDashboard();
    EXPECT_FALSE(cubit.state().errorMessage.has_value());  // cleared as the load starts
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !cubit.state().isLoading; }));
    EXPECT_FALSE(cubit.state().errorMessage.has_value());
}

TEST(DashboardCubit, ClosedDuringALoadEmitsNothing) {
    auto repository = std::make_shared<ScriptedRepository>();
    auto cubit = std::make_unique<DashboardCubit>(repository);
    int emitted = 0;
    QObject::connect(cubit.get(), &CubitBase::stateChanged, [&] { ++emitted; });
    cubit->loadDashboard();
    cubit->close();
    cubit.reset();
    TestEnv::waitUntil([] { return false; }, 80);
    EXPECT_EQ(emitted, 1);
}

TEST(DashboardState, CopyWithKeepsWhatIsNotGiven) {
    DashboardState state;
    state.errorMessage = QStringLiteral("old");
    state.weeklyOrders = {1, 2};
    const DashboardState kept = state.copyWith(true);
    EXPECT_EQ(kept.errorMessage, QStringLiteral("old"));
    EXPECT_EQ(kept.weeklyOrders, (QList<double>{1, 2}));
    EXPECT_TRUE(kept.isLoading);
    DashboardState::Changes changes;
    changes.errorMessage = QStringLiteral("new");
    EXPECT_EQ(state.copyWith(false, changes).errorMessage, QStringLiteral("new"));
    changes.clearErrorMessage = true;
    EXPECT_FALSE(state.copyWith(false, changes).errorMessage.has_value());
}

}  // namespace
