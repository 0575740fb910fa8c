#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

// Two launches of the real program at the same moment: one takes the data folder and runs,
// the other leaves before it touches the log or the database.
TEST(SingleInstance, TwoLaunchesTogetherLeaveExactlyOneRunning) {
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

    std::array<std::unique_ptr<QProcess>, 2> launches;
    for (auto& launch : launches) {
        launch = std::make_unique<QProcess>();
        launch->setProcessEnvironment(env);
        launch->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    for (auto& launch : launches) launch->start(program, {});
    for (auto& launch : launches) ASSERT_TRUE(launch->waitForStarted(10000));

    auto finished = [&] {
        int count = 0;
        for (auto& launch : launches) count += launch->state() == QProcess::NotRunning ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(TestEnv::waitUntil([&] { return finished() > 0; }, 60000)) << readFile(log).toStdString();
    QProcess& loser = launches[0]->state() == QProcess::NotRunning ? *launches[0] : *launches[1];
    QProcess& winner = &loser == launches[0].get() ? *launches[1] : *launches[0];
    EXPECT_EQ(loser.exitStatus(), QProcess::NormalExit);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return readFile(log).contains(QStringLiteral("HomeScreen build")); }, 60000))
        << readFile(log).toStdString();
    EXPECT_EQ(winner.state(), QProcess::Running);
    const QString text = readFile(log);
    EXPECT_EQ(text.count(QStringLiteral("APP START")), 1);
    EXPECT_EQ(text.count(QStringLiteral("DatabaseService: opened")), 1);

    winner.terminate();
    if (!winner.waitForFinished(10000)) {
        winner.kill();
        winner.waitForFinished(5000);
    }
}
