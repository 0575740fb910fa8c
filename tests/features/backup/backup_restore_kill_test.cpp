// A restore killed at any moment, as by a power cut or kill -9: the test runs the restore in
// a child process (this binary, running the disabled child test below) that kills itself
// at a named step, then checks what is left on the disk.
#include "core/database/database_service.h"
#include "features/backup/data/datasources/backup_local_datasource.h"
#include "features/backup/data/repositories/backup_repository.h"
#include "features/backup/data/services/backup_steps.h"
#include "features/backup/data/services/live_database_guard.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr const char* kLive = "AMBREL_RESTORE_CHILD_LIVE";
constexpr const char* kSource = "AMBREL_RESTORE_CHILD_SOURCE";
constexpr const char* kStop = "AMBREL_RESTORE_CHILD_STOP";  // "[after>]step[#n]"
constexpr const char* kFail = "AMBREL_RESTORE_CHILD_FAIL";  // the step that throws

// The child: restores, killing itself at the n-th time it reaches the stop step (counted
// from the moment the "after" step was reached, when one is given).
TEST(DISABLED_RestoreChild, RestoresAndStopsWhereTold) {
    const QString live = qEnvironmentVariable(kLive);
    const QString source = qEnvironmentVariable(kSource);
    ASSERT_FALSE(live.isEmpty());
    std::string stop = qEnvironmentVariable(kStop).toStdString();
    std::string after;
    if (const auto mark = stop.find('>'); mark != std::string::npos) {
        after = stop.substr(0, mark);
        stop = stop.substr(mark + 1);
    }
    int occurrence = 1;
    if (const auto mark = stop.find('#'); mark != std::string::npos) {
        occurrence = std::stoi(stop.substr(mark + 1));
        stop = stop.substr(0, mark);
    }
    const std::string fail = qEnvironmentVariable(kFail).toStdString();

    auto armed = std::make_shared<std::atomic<bool>>(after.empty());
    auto seen = std::make_shared<std::atomic<int>>(0);
    BackupSteps::setHookForTesting([=](std::string_view step) {
        if (step == fail) throw std::runtime_error("stopped at " + fail);
        if (!*armed && step == after) *armed = true;
        if (*armed && step == stop && ++*seen == occurrence) std::raise(SIGKILL);
    });

    auto service = std::make_shared<DatabaseService>();
    TestEnv::wait(service->openFile(live));
    auto files = std::make_shared<BackupFileService>();
    BackupRepository repository(service, std::make_shared<BackupLocalDatasource>(service), files,
                                QFileInfo(live).absolutePath() + QStringLiteral("/cache"));
    TestEnv::wait(repository.importDatabase(source));
    BackupSteps::setHookForTesting({});
}

class BackupRestoreKillTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        shops = new QTemporaryDir;
        makeShop(shopPath("old.db"), "old");
        makeShop(shopPath("new.db"), "new");
        BackupFileService().compressFile(shopPath("new.db"), shopPath("new.db.gz"));
    }
    static void TearDownTestSuite() {
        delete shops;
        shops = nullptr;
    }

    static QString shopPath(const char* name) { return shops->filePath(QString::fromLatin1(name)); }

    // A whole shop file of a few mebibytes, so that copies take several steps.
    static void makeShop(const QString& path, const std::string& marker) {
        DatabaseService service;
        TestEnv::wait(service.openFile(path));
        TestEnv::wait(service.run([marker](SQLite::Database& db) {
            db.exec("CREATE TABLE restore_marker (value TEXT)");
            db.exec("INSERT INTO restore_marker VALUES ('" + marker + "')");
            db.exec("CREATE TABLE filler (payload BLOB)");
            db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 800) "
                    "INSERT INTO filler SELECT randomblob(4000) FROM n");
        }));
        TestEnv::wait(service.close());
    }

    // The marker of a file that opens and passes the check; otherwise what went wrong.
    static std::string markerOf(const QString& path) {
        try {
            SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
            const std::string check = db.execAndGet("PRAGMA quick_check").getString();
            if (check != "ok") return "damaged: " + check;
            return db.execAndGet("SELECT value FROM restore_marker").getString();
        } catch (const std::exception& e) {
            return std::string("does not open: ") + e.what();
        }
    }

    // One restore in a child process of its own folder; children run side by side.
    struct Child {
        std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
        std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
        QString folder() const { return dir->path(); }
        QString live() const { return dir->filePath(QStringLiteral("inventory.db")); }
    };

    static Child startChild(const char* stop, const char* fail, const QString& source) {
        Child child;
        QFile::copy(shopPath("old.db"), child.live());
        QDir().mkpath(child.dir->filePath(QStringLiteral("tmp")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kLive), child.live());
        environment.insert(QString::fromLatin1(kSource), source);
        environment.insert(QString::fromLatin1(kStop), QString::fromLatin1(stop));
        environment.insert(QString::fromLatin1(kFail), QString::fromLatin1(fail));
        environment.insert(QStringLiteral("TMPDIR"), child.dir->filePath(QStringLiteral("tmp")));
        child.process->setProcessEnvironment(environment);
        child.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.process->start(QCoreApplication::applicationFilePath(),
                             {QStringLiteral("--gtest_also_run_disabled_tests"),
                              QStringLiteral("--gtest_filter=DISABLED_RestoreChild.*")});
        return child;
    }

    // True when the child killed itself; false when it ran to its end.
    static bool killed(Child& child, const char* what) {
        // A deadline for a child that hangs, not a pause: it ends long before.
        EXPECT_TRUE(child.process->waitForFinished(240000)) << what;
        if (child.process->exitStatus() == QProcess::CrashExit) return true;
        EXPECT_EQ(child.process->exitCode(), 0) << what << ": " << child.process->readAllStandardOutput().toStdString();
        return false;
    }

    static QTemporaryDir* shops;
};

QTemporaryDir* BackupRestoreKillTest::shops = nullptr;

TEST_F(BackupRestoreKillTest, AKillAtAnyStepLeavesTheOldOrTheNewData) {
    const QString plain = shopPath("new.db");
    const QString packed = shopPath("new.db.gz");
    const struct {
        const char* stop;
        const char* fail;  // "": the restore itself succeeds
        QString source;
        const char* expected;
    } cases[] = {
        {"restore.validated", "", plain, "old"},
        {"write.chunk#3", "", plain, "old"},   // the source half-copied beside the live file
        {"write.chunk#2", "", packed, "old"},  // the source half-unpacked beside the live file
        {"restore.incoming_written", "", plain, "old"},
        {"restore.incoming_checked", "", plain, "old"},
        {"snapshot.step#2", "", plain, "old"},  // the safety copy half-written
        {"restore.safety_written", "", plain, "old"},
        {"restore.safety_committed", "", plain, "old"},
        {"restore.live_closed", "", plain, "old"},
        {"restore.companions_removed", "", packed, "old"},
        {"restore.replaced", "", plain, "new"},
        {"restore.reopened", "", packed, "new"},
        // The reopen fails, and the rollback is killed in its turn.
        {"rollback.started", "restore.replaced", plain, "new"},
        {"rollback.started>write.chunk#3", "restore.replaced", plain, "new"},
        {"rollback.written", "restore.replaced", plain, "new"},
        {"rollback.companions_removed", "restore.replaced", plain, "new"},
        {"rollback.replaced", "restore.replaced", plain, "old"},
    };
    std::vector<Child> children;
    for (const auto& c : cases) children.push_back(startChild(c.stop, c.fail, c.source));
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto& c = cases[i];
        Child& child = children[i];
        EXPECT_TRUE(killed(child, c.stop)) << c.stop << " was never reached";
        EXPECT_EQ(markerOf(child.live()), c.expected) << c.stop;
        // A safety copy is there whole or not at all.
        for (const QString& name : QDir(child.folder()).entryList({QStringLiteral("*_pre_restore.db")}, QDir::Files))
            EXPECT_EQ(markerOf(QDir(child.folder()).filePath(name)), "old") << c.stop;
        // The next start clears what the stopped run left, and finds the live file whole.
        const LiveDatabaseGuard guard(child.live(), {}, QDir(child.folder()).filePath(QStringLiteral("cache")));
        guard.removeStaleTemporaries();
        const QStringList leftovers =
            QDir(child.folder()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("tmp"));
        EXPECT_TRUE(leftovers.isEmpty()) << c.stop << ": " << leftovers.join(u' ').toStdString();
        EXPECT_EQ(guard.inspect().state, LiveDatabaseFinding::State::healthy) << c.stop;
    }
}

TEST_F(BackupRestoreKillTest, AFailedReopenRollsBackAndASuccessfulRestoreLeavesNoTemporaryFile) {
    const struct {
        const char* fail;
        const char* expected;
    } cases[] = {{"", "new"}, {"restore.replaced", "old"}, {"restore.incoming_written", "old"}};
    std::vector<Child> children;
    for (const auto& c : cases) children.push_back(startChild("", c.fail, shopPath("new.db.gz")));
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_FALSE(killed(children[i], c.fail)) << c.fail;
        EXPECT_EQ(markerOf(children[i].live()), c.expected) << c.fail;
        const QStringList leftovers =
            QDir(children[i].folder())
                .entryList({QStringLiteral("*.ambrel-tmp*"), QStringLiteral("*-journal")}, QDir::Files);
        EXPECT_TRUE(leftovers.isEmpty()) << c.fail << ": " << leftovers.join(u' ').toStdString();
    }
}

}  // namespace
