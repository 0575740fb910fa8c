#include "support/program_home.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// Two processes of the real program: the second launch hands its link to the first and
// leaves without touching the first one's log, database or window.
TEST(DeepLinkHandover, ASecondLaunchHandsItsLinkToTheRunningInstance) {
    if (!QFileInfo::exists(ProgramHome::program())) GTEST_SKIP() << "the ambrel program is not built";
    ProgramHome home;

    const auto first = home.process();
    first->start(ProgramHome::program(), {});
    ASSERT_TRUE(first->waitForStarted(TestEnv::kHungTestMs));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return home.log().contains(QStringLiteral("HomeScreen build")); }))
        << home.log().toStdString();
    const QString database = home.path(QStringLiteral("data/Ambrel/Database/inventory.db"));
    ASSERT_TRUE(QFileInfo::exists(database));
    // A first start's last write is the shop's settings row: once it is there the file rests,
    // and a later change would be the second launch's.
    const auto settingsStored = [&] {
        try {
            SQLite::Database db(QFile::encodeName(database).toStdString(), SQLite::OPEN_READONLY);
            return db.execAndGet("SELECT COUNT(*) FROM settings").getInt() > 0;
        } catch (const SQLite::Exception&) {
            return false;  // not made yet, or being written
        }
    };
    ASSERT_TRUE(TestEnv::waitUntil(settingsStored));
    const QDateTime databaseChanged = QFileInfo(database).lastModified();

    const auto second = home.process();
    second->start(ProgramHome::program(), {QStringLiteral("corvanedesk://auth?code=one-time-secret&type=signup")});
    ASSERT_TRUE(second->waitForFinished(TestEnv::kHungTestMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    ASSERT_TRUE(TestEnv::waitUntil([&] {
        return home.log().contains(QStringLiteral("STREAM URI = corvanedesk://auth?code=***&type=***"));
    })) << home.log().toStdString();
    const QString text = home.log();
    EXPECT_FALSE(text.contains(QStringLiteral("one-time-secret")));
    EXPECT_EQ(text.count(QStringLiteral("APP START")), 1);
    EXPECT_EQ(text.count(QStringLiteral("HomeScreen build")), 1);
    EXPECT_EQ(QFileInfo(database).lastModified(), databaseChanged);
    EXPECT_EQ(first->state(), QProcess::Running);

    ProgramHome::stop(*first);
}
