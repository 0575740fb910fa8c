#include "app/startup.h"
#include "core/database/database_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/logger/debug_logger.h"
#include "support/test_env.h"

#include <SQLiteCpp/Database.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

AppConfirmDialog* recoveryDialog() {
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String("StartupRecoveryDialog") && widget->isVisible())
            return qobject_cast<AppConfirmDialog*>(widget);
    return nullptr;
}

int modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

class StartupDatabaseCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("LOCALAPPDATA", QFile::encodeName(base.path()));
        serviceLocator().reset();
        DebugLogger::init();
        QDir().mkpath(backups());
    }
    void TearDown() override { delete Startup::mainWindow(); }

    QString database() const { return base.filePath(QStringLiteral("Ambrel/Database")); }
    QString live() const { return database() + QStringLiteral("/inventory.db"); }
    QString backups() const { return database() + QStringLiteral("/backups"); }

    static void makeShop(const QString& path, const std::string& category) {
        DatabaseService service;
        TestEnv::wait(service.openFile(path));
        TestEnv::wait(service.run([category](SQLite::Database& db) {
            db.exec("INSERT INTO categories (name) VALUES ('" + category + "')");
        }));
        TestEnv::wait(service.close());
    }

    // Starts the application, answers the recovery question, and waits for the start to end.
    void start(bool restore) {
        auto started = Startup::run({});
        ASSERT_TRUE(TestEnv::waitUntil([] { return recoveryDialog() != nullptr; }));
        AppConfirmDialog* dialog = recoveryDialog();
        (restore ? dialog->confirmButton() : dialog->cancelButton())->click();
        TestEnv::wait(std::move(started));
    }

    std::string liveCategories() {
        auto service = serviceLocator().get<DatabaseService>();
        return TestEnv::wait(service->run([](SQLite::Database& db) {
            return db.execAndGet("SELECT coalesce(group_concat(name), '') FROM categories").getString();
        }));
    }

    QTemporaryDir base;
};

TEST_F(StartupDatabaseCheckTest, AnEmptyLiveFileBesideABackupOffersItInsteadOfAnEmptyShop) {
    makeShop(backups() + QStringLiteral("/inventory_backup_20250101_000000.db"), "Saved");
    for (const QString& file : {live(), database() + QStringLiteral("/inventory.db.restore.ambrel-tmp")}) {
        QFile empty(file);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }

    start(true);
    EXPECT_EQ(liveCategories(), "Saved");
    EXPECT_EQ(modeOf(live()), 0600);
    EXPECT_FALSE(QFile::exists(database() + QStringLiteral("/inventory.db.restore.ambrel-tmp")));
    EXPECT_EQ(modeOf(database()), 0700);
    EXPECT_EQ(modeOf(base.filePath(QStringLiteral("Ambrel"))), 0700);
}

TEST_F(StartupDatabaseCheckTest, DecliningTheOfferForAMissingFileStartsAnEmptyShop) {
    makeShop(backups() + QStringLiteral("/inventory_backup_20250101_000000.db"), "Saved");
    start(false);
    EXPECT_EQ(liveCategories(), "");
    EXPECT_EQ(modeOf(live()), 0600);
}

TEST_F(StartupDatabaseCheckTest, ADamagedLiveFileIsReplacedByItsSafetyCopyAndKept) {
    makeShop(database() + QStringLiteral("/inventory_backup_20250101_000000_pre_restore.db"), "Before");
    {
        QFile damaged(live());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("SQLite format 3") + QByteArray(4096, '\x5a'));
    }
    start(true);
    EXPECT_EQ(liveCategories(), "Before");
    EXPECT_EQ(QDir(database()).entryList({QStringLiteral("inventory_damaged_*.db")}, QDir::Files).size(), 1);
}

}  // namespace
