/*
 * Runs the automatic backup schedule and the backup reminder against a real database and a
 * preference file in a temporary folder. A test sets the clock, calls startApplication to save a
 * schedule and start the scheduler on it, and may then move the clock to change what the next look
 * decides. Results are read from the backup_history table, the settings and the reminder counter,
 * and the tests wait on those or on the scheduler's count of looks instead of sleeping.
 */
#include "core/storage/preference_store.h"
#include "core/storage/theme_preference_service.h"
#include "features/backup/data/datasources/backup_local_datasource.h"
#include "features/backup/data/repositories/backup_repository.h"
#include "features/backup/presentation/cubit/settings_backup_cubit.h"
#include "features/backup/presentation/services/backup_scheduler.h"
#include "features/settings/data/services/settings_preferences_service.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "support/scoped_settings.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

QDateTime at(int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// The application's schedule with no settings page: the settings state holder over a real
// preference file, the backup engine over a real database, and a clock the test moves.
class BackupScheduleTest : public ::testing::Test {
protected:
    void SetUp() override {
        preferences = std::make_shared<SettingsPreferencesService>(store);
        theme = std::make_shared<ThemePreferenceService>(store);
        repository = std::make_shared<BackupRepository>(database.shared(),
                                                        std::make_shared<BackupLocalDatasource>(database.shared()),
                                                        std::make_shared<BackupFileService>());
    }
    // The scheduler goes first, so no look can start on a cubit that is closing; the backup cubit
    // closes before the settings cubit it was built on. The null checks cover a test that ends
    // before startApplication, and the calls made by hand between cases.
    void TearDown() override {
        scheduler.reset();
        if (backupCubit) backupCubit->close();
        if (settingsCubit) settingsCubit->close();
    }

    // A daily schedule at 20:00 whose last backup ran at lastBackup; the holders as the
    // registry builds them.
    void startApplication(QDateTime lastBackup, BackupScheduler::Timing timing, std::function<bool()> ready = {},
                          bool automatic = true) {
        BackupSettings schedule;
        schedule.automaticBackup = automatic;
        schedule.frequency = BackupFrequency::daily;
        schedule.backupTime = QStringLiteral("20:00");
        schedule.lastBackup = lastBackup;
        // Must come before the settings cubit is built: the schedule reaches the scheduler only
        // through the preference file.
        preferences->saveBackup(schedule);
        settingsCubit = std::make_shared<SettingsCubit>(theme, preferences);
        // The clock is read through this at each call, so a test that later assigns now moves the
        // time for a running scheduler.
        backupCubit = makeSettingsBackupCubit(repository, settingsCubit, [this] { return now; });
        if (!ready) ready = settingsAreRead(settingsCubit);
        scheduler = std::make_unique<BackupScheduler>(backupCubit, ready, timing);
        // Set before start, so that even a first look after 0 ms finds the reminder in place.
        scheduler->setReminder([this] { ++reminders; });
        scheduler->start();
    }

    long long automaticBackups() {
        return std::stoll(database.scalar("SELECT COUNT(*) FROM backup_history WHERE type = 'automatic'"));
    }
    // Counts from the looks already taken: with 4 done and 3 more asked, it waits for 7. It also
    // waits for a running backup to end, so a count of rows taken afterwards is not read halfway
    // through one.
    bool waitForChecks(int more) {
        const int target = scheduler->checks() + more;
        return TestEnv::waitUntil(
            [&] { return scheduler->checks() >= target && backupCubit->state().operation == BackupOperation::none; });
    }

    TestDatabase database;
    QTemporaryDir home;
    // Takes its path from home, so home must stay declared above it.
    PreferenceStore store{home.filePath(QStringLiteral("preferences.json"))};
    std::shared_ptr<SettingsPreferencesService> preferences;
    std::shared_ptr<ThemePreferenceService> theme;
    std::shared_ptr<BackupRepository> repository;
    std::shared_ptr<SettingsCubit> settingsCubit;
    std::shared_ptr<BackupCubit> backupCubit;
    std::unique_ptr<BackupScheduler> scheduler;
    QDateTime now;
    int reminders = 0;
};

TEST_F(BackupScheduleTest, ADailyScheduleFiresAtItsTimeWithTheSettingsPageNeverOpened) {
    now = at(2025, 3, 13, 19, 59);
    // The last backup came after the 20:00 of the 12th, so the next is due on the 13th at 20:00,
    // one minute ahead of the clock.
    startApplication(at(2025, 3, 12, 20, 30), {.firstCheck = 0ms, .interval = 5ms});
    ASSERT_TRUE(scheduler->isRunning());
    ASSERT_TRUE(waitForChecks(3));
    EXPECT_EQ(automaticBackups(), 0);

    now = at(2025, 3, 13, 20, 1);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return automaticBackups() == 1; }));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return settingsCubit->state().settings.backup.backupCount == 1; }));
    // The status went to the preferences, so the next looks find it done.
    EXPECT_EQ(preferences->loadBackup()->backupCount, 1);
    // Three more looks at 20:01 must not add a second row.
    ASSERT_TRUE(waitForChecks(3));
    EXPECT_EQ(automaticBackups(), 1);

    scheduler->stop();
    EXPECT_FALSE(scheduler->isRunning());
}

TEST_F(BackupScheduleTest, ABackupMissedWhileClosedRunsAtTheFirstLookAfterTheStart) {
    // Closed from before the 13th's 20:00 until the next morning; the minute ticks never
    // come during this test, so only the look at the start can make the backup.
    now = at(2025, 3, 14, 9, 0);
    startApplication(at(2025, 3, 12, 20, 30), {.firstCheck = 0ms, .interval = 1h});
    ASSERT_TRUE(TestEnv::waitUntil([&] { return automaticBackups() == 1; }));
    EXPECT_EQ(scheduler->checks(), 1);
}

TEST_F(BackupScheduleTest, NoLookIsTakenBeforeTheSettingsAreRead) {
    now = at(2025, 3, 14, 9, 0);
    bool settingsRead = false;
    int asked = 0;
    startApplication(at(2025, 3, 12, 20, 30), {.firstCheck = 1ms, .interval = 1h}, [&] {
        ++asked;
        return settingsRead;
    });
    // The interval is an hour, so three questions this soon show that a refusal is asked again
    // without waiting for it. Refused questions do not count as looks.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return asked >= 3; }));
    EXPECT_EQ(scheduler->checks(), 0);
    EXPECT_EQ(automaticBackups(), 0);

    settingsRead = true;
    ASSERT_TRUE(TestEnv::waitUntil([&] { return automaticBackups() == 1; }));
}

TEST_F(BackupScheduleTest, TheReminderComesOnceAtStartAfterAWeekWithoutABackup) {
    struct Case {
        const char* name;
        bool reminderOn;
        bool automatic;
        QDateTime lastBackup;
        int reminders;
    };
    // The week's limit is inclusive: a backup on 7 March at 9:00 brings the reminder, one on 8
    // March does not.
    const QDateTime start = at(2025, 3, 14, 9, 0);
    const Case cases[] = {
        {"eight days", true, false, start.addDays(-8), 1},
        {"exactly a week", true, false, start.addDays(-7), 1},
        {"six days", true, false, start.addDays(-6), 0},
        {"reminder off", false, false, start.addDays(-8), 0},
        {"an automatic backup is about to run", true, true, start.addDays(-8), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the previous case's scheduler and cubits before the preferences are rewritten under
        // them.
        TearDown();
        reminders = 0;
        ScopedSettings scoped;  // the settings holder publishes what it reads
        NotificationSettings notifications;
        notifications.backupReminder = c.reminderOn;
        preferences->saveNotifications(notifications);
        now = start;
        startApplication(c.lastBackup, {.firstCheck = 0ms, .interval = 5ms}, {}, c.automatic);
        // Three looks, so a reminder repeated at each look would show as 3 instead of 1.
        ASSERT_TRUE(waitForChecks(3));
        EXPECT_EQ(reminders, c.reminders);
    }
}

}  // namespace
