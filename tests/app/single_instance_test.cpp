#include "support/program_home.h"
#include "support/test_env.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <array>
#include <memory>

// Two launches of the real program at the same moment: one takes the data folder and runs,
// the other leaves before it touches the log or the database.
TEST(SingleInstance, TwoLaunchesTogetherLeaveExactlyOneRunning) {
    if (!QFileInfo::exists(ProgramHome::program())) GTEST_SKIP() << "the ambrel program is not built";
    ProgramHome home;

    std::array<std::unique_ptr<QProcess>, 2> launches;
    for (auto& launch : launches) launch = home.process();
    for (auto& launch : launches) launch->start(ProgramHome::program(), {});
    for (auto& launch : launches) ASSERT_TRUE(launch->waitForStarted(10000));

    auto finished = [&] {
        int count = 0;
        for (auto& launch : launches) count += launch->state() == QProcess::NotRunning ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(TestEnv::waitUntil([&] { return finished() > 0; }, 60000)) << home.log().toStdString();
    QProcess& loser = launches[0]->state() == QProcess::NotRunning ? *launches[0] : *launches[1];
    QProcess& winner = &loser == launches[0].get() ? *launches[1] : *launches[0];
    EXPECT_EQ(loser.exitStatus(), QProcess::NormalExit);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return home.log().contains(QStringLiteral("HomeScreen build")); }, 60000))
        << home.log().toStdString();
    EXPECT_EQ(winner.state(), QProcess::Running);
    const QString text = home.log();
    EXPECT_EQ(text.count(QStringLiteral("APP START")), 1);
    EXPECT_EQ(text.count(QStringLiteral("DatabaseService: opened")), 1);

    ProgramHome::stop(winner);
}
