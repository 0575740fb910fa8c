#include "core/state/cubit.h"
#include "support/test_env.h"

#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

namespace {
struct CounterState {
    int value = 0;
    bool operator==(const CounterState&) const = default;
};

class CounterCubit : public Cubit<CounterState> {
public:
    CounterCubit() : Cubit(CounterState{}) {}
    void set(int v) { emit(CounterState{v}); }
    void setDistinct(int v) { emitIfChanged(CounterState{v}); }

    // Waits, then writes: the guard must stop it once the cubit is gone.
    QCoro::Task<> delayedSet(int v, bool* resumedAfterClose) {
        auto alive = lifeGuard();
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(20);
        co_await timer;
        if (!*alive) {
            *resumedAfterClose = true;
            co_return;
        }
        set(v);
    }
};
}  // namespace

TEST(Cubit, EmitsUntilClosed) {
    CounterCubit cubit;
    int signals = 0;
    QObject::connect(&cubit, &CubitBase::stateChanged, [&] { ++signals; });
    cubit.set(1);
    cubit.set(1);  // equal states are not dropped by default
    cubit.setDistinct(1);
    cubit.setDistinct(2);
    EXPECT_EQ(signals, 3);
    cubit.close();
    cubit.set(5);
    EXPECT_EQ(cubit.state().value, 2);
    EXPECT_TRUE(cubit.isClosed());
    EXPECT_EQ(signals, 3);
}

TEST(Cubit, GuardStopsACoroutineWhoseCubitWasDestroyed) {
    bool stopped = false;
    auto* cubit = new CounterCubit;
    auto task = cubit->delayedSet(7, &stopped);
    delete cubit;
    TestEnv::wait(std::move(task));
    EXPECT_TRUE(stopped);
}
