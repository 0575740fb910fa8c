#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

// Two processes of the real program: the second launch hands its link to the first and
// leaves without touching the first one's log, database or window.
TEST(DeepLinkHandover, ASecondLaunchHandsItsLinkToTheRunningInstance) {
    const QString program = QStringLiteral(AMBREL_BINARY_DIR "/ambrel");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the ambrel program is not built";
    QTemporaryDir base;
    QDir root(base.path());
    for (const char* folder : {"data", "config", "state", "runtime"}) root.mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(root.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString log = root.filePath("debug.txt");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("AMBREL_DEBUG_LOG", log);
    env.insert("LOCALAPPDATA", root.filePath("data"));
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_STATE_HOME", root.filePath("state"));
    env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("AMBREL_BACKEND_URL", "https://ambrel-offline.invalid");

    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(TestEnv::kHungTestMs));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return readFile(log).contains(QStringLiteral("HomeScreen build")); }))
        << readFile(log).toStdString();
    const QString database = root.filePath("data/Ambrel/Database/inventory.db");
    ASSERT_TRUE(QFileInfo::exists(database));
    // The first instance may still be writing as it settles in; take the time once it rests.
    QDateTime databaseChanged;
    for (int look = 0; look < 20; ++look) {
        const QDateTime changed = QFileInfo(database).lastModified();
        if (changed == databaseChanged) break;
        databaseChanged = changed;
        TestEnv::settle(500);
    }

    QProcess second;
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(program, {QStringLiteral("corvanedesk://auth?code=one-time-secret&type=signup")});
    ASSERT_TRUE(second.waitForFinished(TestEnv::kHungTestMs));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    ASSERT_TRUE(TestEnv::waitUntil(
        [&] { return readFile(log).contains(QStringLiteral("STREAM URI = corvanedesk://auth?code=***&type=***")); }))
        << readFile(log).toStdString();
    const QString text = readFile(log);
    EXPECT_FALSE(text.contains(QStringLiteral("one-time-secret")));
    EXPECT_EQ(text.count(QStringLiteral("APP START")), 1);
    EXPECT_EQ(text.count(QStringLiteral("HomeScreen build")), 1);
    EXPECT_EQ(QFileInfo(database).lastModified(), databaseChanged);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    if (!first.waitForFinished(10000)) {
        first.kill();
        first.waitForFinished(5000);
    }
}
