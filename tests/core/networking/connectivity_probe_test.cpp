#include "core/networking/connectivity_probe.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

TEST(ConnectivityProbe, AnswersFromNameResolutionOnly) {
    EXPECT_TRUE(TestEnv::wait(ConnectivityProbe::hasConnectivity(QStringLiteral("localhost"), TestEnv::kHungTestMs)));
    EXPECT_FALSE(TestEnv::wait(ConnectivityProbe::hasConnectivity(QStringLiteral("no-such-host.invalid"))));
    EXPECT_FALSE(TestEnv::wait(ConnectivityProbe::hasConnectivity(QString())));
}

TEST(ConnectivityProbe, ATimeOutAnswersNo) {
    // Resolution of a literal address answers at once, but not within zero milliseconds.
    EXPECT_FALSE(TestEnv::wait(ConnectivityProbe::hasConnectivity(QStringLiteral("no-such-host.invalid"), 0)));
}
