#include "core/logger/debug_logger.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(DebugLogger, LinesKeepCallOrderAndTheStampForm) {
    DebugLogger::init();
    for (int i = 0; i < 200; ++i) DebugLogger::log(QStringLiteral("line %1").arg(i));
    DebugLogger::log(QStringLiteral("two\nlines"));
    const QStringList lines = TestEnv::readDebugLog().split(QLatin1Char('\n'));
    static const QRegularExpression form(
        QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}(\d{3})?\] line (\d+)$)"));
    for (int i = 0; i < 200; ++i) {
        const auto match = form.match(lines[i]);
        ASSERT_TRUE(match.hasMatch()) << lines[i].toStdString();
        EXPECT_EQ(match.captured(2).toInt(), i);
        EXPECT_FALSE(match.captured(1) == QStringLiteral("000"));  // microseconds only when not zero
    }
    EXPECT_TRUE(lines[200].endsWith(QStringLiteral("] two")));
    EXPECT_EQ(lines[201], QStringLiteral("lines"));
    EXPECT_EQ(lines[202], QString());  // one final line feed
    EXPECT_EQ(lines.size(), 203);
}

TEST(DebugLogger, InitEmptiesAfterQueuedLinesAndTheFileIsOwnerOnly) {
    DebugLogger::log(QStringLiteral("before init"));
    DebugLogger::init();
    EXPECT_EQ(TestEnv::readDebugLog(), QString());
    TestEnv::wait(DebugLogger::log(QStringLiteral("after")));
    EXPECT_TRUE(TestEnv::readDebugLog().endsWith(QStringLiteral("] after\n")));
    EXPECT_EQ(QFile::permissions(DebugLogger::path()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST(DebugLogger, AFailedAppendFailsOnlyItsOwnLine) {
    DebugLogger::init();
    const QByteArray good = qgetenv("AMBREL_DEBUG_LOG");
    // A log "inside" a regular file cannot be written, whoever runs the test.
    qputenv("AMBREL_DEBUG_LOG", good + "/not-a-folder.txt");
    auto failed = DebugLogger::log(QStringLiteral("lost"));
    DebugLogger::flush();
    qputenv("AMBREL_DEBUG_LOG", good);
    EXPECT_THROW(TestEnv::wait(failed), std::runtime_error);
    TestEnv::wait(DebugLogger::log(QStringLiteral("kept")));
    const QString log = TestEnv::readDebugLog();
    EXPECT_FALSE(log.contains(QStringLiteral("lost")));
    EXPECT_TRUE(log.contains(QStringLiteral("kept")));
}

TEST(DebugLogger, RestrictsOnlyTheFoldersItCreates) {
    QTemporaryDir base;
    const QString shared = base.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(shared, open));
    const auto others = QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

    const QByteArray good = qgetenv("AMBREL_DEBUG_LOG");
    qputenv("AMBREL_DEBUG_LOG", QFile::encodeName(shared + QStringLiteral("/made/here/log.txt")));
    DebugLogger::init();
    qputenv("AMBREL_DEBUG_LOG", good);
    DebugLogger::init();

    EXPECT_EQ(QFile::permissions(shared) & others, others);  // the user's own folder is left as it was
    EXPECT_EQ(QFile::permissions(shared + QStringLiteral("/made")) & others, 0);
    EXPECT_EQ(QFile::permissions(shared + QStringLiteral("/made/here")) & others, 0);
}
