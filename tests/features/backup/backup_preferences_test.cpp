#include "features/backup/data/services/backup_preferences.h"
#include "core/localization/localization.h"
#include "core/storage/preference_store.h"
#include "core/storage/theme_preference_service.h"
#include "features/backup/data/datasources/backup_local_datasource.h"
#include "features/backup/data/repositories/backup_repository.h"
#include "features/backup/presentation/cubit/settings_backup_cubit.h"
#include "features/settings/data/services/settings_preferences_service.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One computer's shop: its own database, preference file and backup folder, with the
// holders wired as the registry wires them.
struct Home {
    explicit Home(bool carrySettings = true) {
        preferences = std::make_shared<SettingsPreferencesService>(store);
        theme = std::make_shared<ThemePreferenceService>(store);
        repository = std::make_shared<BackupRepository>(database.shared(),
                                                        std::make_shared<BackupLocalDatasource>(database.shared()),
                                                        std::make_shared<BackupFileService>());
        carried = std::make_shared<BackupPreferences>(database.shared(), preferences, theme);
        carry = carrySettings;
    }
    ~Home() {
        if (cubit) cubit->close();
        if (settings) settings->close();
    }

    // The application starts: the settings are read, the backup holder is made.
    void start() {
        settings = std::make_shared<SettingsCubit>(theme, preferences);
        cubit = makeSettingsBackupCubit(repository, settings);
        if (carry) cubit->setPreferences(carried);
    }

    QString backUp() {
        TestEnv::wait(cubit->createManualBackup());
        if (cubit->state().errorMessage) throw std::runtime_error(cubit->state().errorMessage->toStdString());
        return cubit->state().history.front().filePath;
    }
    void restore(const QString& file) {
        TestEnv::wait(cubit->importDatabase(file));
        if (cubit->state().errorMessage) throw std::runtime_error(cubit->state().errorMessage->toStdString());
    }

    QTemporaryDir dir;
    PreferenceStore store{dir.filePath(QStringLiteral("preferences.json"))};
    TestDatabase database;
    std::shared_ptr<SettingsPreferencesService> preferences;
    std::shared_ptr<ThemePreferenceService> theme;
    std::shared_ptr<BackupRepository> repository;
    std::shared_ptr<BackupPreferences> carried;
    std::shared_ptr<SettingsCubit> settings;
    std::shared_ptr<BackupCubit> cubit;
    bool carry = true;
};

class BackupPreferencesTest : public ::testing::Test {
protected:
    void TearDown() override { Localization::instance().setLocale(QStringLiteral("en")); }
};

TEST_F(BackupPreferencesTest, ABackupRestoredInAFreshHomeBringsTheSettingsBack) {
    Home shop;
    ReceiptSettings receipt;
    receipt.widthMm = 58;
    receipt.header = QStringLiteral("Mona's Hardware");
    receipt.footer = QStringLiteral("Thank you");
    receipt.showTax = false;
    shop.preferences->saveReceipt(receipt);
    InventorySettings inventory;
    inventory.lowStockThreshold = 7;
    inventory.criticalStockThreshold = 2;
    inventory.allowNegativeStock = true;
    inventory.defaultUnitId = 3;
    shop.preferences->saveInventory(inventory);
    AppearanceSettings appearance;
    appearance.compactDensity = true;
    appearance.animationsEnabled = false;
    appearance.largeText = true;
    shop.preferences->saveAppearanceExtra(appearance);
    shop.theme->saveThemeMode(ThemeModeOption::dark);
    GeneralSettings general;
    general.language = QStringLiteral("Arabic");
    general.timezone = QStringLiteral("Asia/Dubai");
    shop.preferences->saveGeneralExtra(general);
    BackupSettings schedule;
    schedule.automaticBackup = true;
    schedule.frequency = BackupFrequency::weekly;
    schedule.retentionPolicy = BackupRetentionPolicy::keepLast30;
    schedule.backupFolder = shop.dir.filePath(QStringLiteral("shop-backups"));
    shop.preferences->saveBackup(schedule);
    Localization::instance().setLocale(QStringLiteral("ar"));
    shop.database.exec("INSERT INTO categories (name) VALUES ('Paint')");
    shop.start();
    const QString file = shop.backUp();

    Localization::instance().setLocale(QStringLiteral("en"));
    Home fresh;
    fresh.start();
    const BackupSettings freshBefore = fresh.settings->state().settings.backup;
    fresh.restore(file);

    EXPECT_EQ(fresh.database.count("categories"), 1);
    EXPECT_EQ(fresh.preferences->loadReceipt(), receipt);
    EXPECT_EQ(fresh.preferences->loadInventory(), inventory);
    const AppearanceSettings restored = fresh.preferences->applyOrSeedAppearanceExtra(AppearanceSettings{});
    EXPECT_EQ(restored, appearance);
    EXPECT_EQ(fresh.theme->getThemeMode(), ThemeModeOption::dark);
    EXPECT_EQ(fresh.preferences->applyOrSeedGeneralExtra(GeneralSettings{}).timezone, QStringLiteral("Asia/Dubai"));
    EXPECT_EQ(Localization::instance().locale(), QStringLiteral("ar"));
    // The schedule comes back; the folder and the status stay those of this computer.
    const BackupSettings backup = *fresh.preferences->loadBackup();
    EXPECT_TRUE(backup.automaticBackup);
    EXPECT_EQ(backup.frequency, BackupFrequency::weekly);
    EXPECT_EQ(backup.retentionPolicy, BackupRetentionPolicy::keepLast30);
    EXPECT_EQ(backup.backupFolder, freshBefore.backupFolder);
    EXPECT_EQ(backup.lastBackup, freshBefore.lastBackup);

    // The settings holder reads them again.
    ASSERT_TRUE(TestEnv::waitUntil([&] { return fresh.settings->state().settings.receipt == receipt; }));
    EXPECT_EQ(fresh.settings->state().settings.inventory, inventory);
    EXPECT_EQ(fresh.settings->state().settings.appearance, appearance.copyWith({.themeMode = ThemeModeOption::dark}));
    EXPECT_EQ(fresh.settings->state().settings.general.language, QStringLiteral("Arabic"));
}

TEST_F(BackupPreferencesTest, ABackupWithoutSettingsRestoresTheDataAloneAndUnreadableOnesAreSkipped) {
    Home shop(false);
    shop.database.exec("INSERT INTO categories (name) VALUES ('Paint')");
    shop.start();
    const QString plain = shop.backUp();
    EXPECT_EQ(shop.database.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'backup_preferences'"), "0");

    Home fresh;
    ReceiptSettings receipt;
    receipt.header = QStringLiteral("Fresh shop");
    fresh.preferences->saveReceipt(receipt);
    fresh.theme->saveThemeMode(ThemeModeOption::light);
    fresh.start();
    fresh.restore(plain);
    EXPECT_EQ(fresh.database.count("categories"), 1);
    EXPECT_EQ(fresh.preferences->loadReceipt(), receipt);
    EXPECT_EQ(fresh.theme->getThemeMode(), ThemeModeOption::light);

    // A table this version cannot read row by row: only what reads as a setting is taken.
    fresh.database.exec(
        "CREATE TABLE backup_preferences (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
        "INSERT INTO backup_preferences VALUES "
        "('settings_receipt', '{\"widthMm\":\"wide\"}'), "
        "('settings_inventory', '{\"lowStockThreshold\":4,\"criticalStockThreshold\":1,\"allowNegativeStock\":false,"
        "\"autoSku\":true,\"requireBarcode\":true,\"defaultUnitId\":null,\"enableStockAlerts\":true}'), "
        "('settings_notifications', 'not json'), ('active_organization', '{\"user\":{},\"store\":{}}'), "
        "('appearance_theme_mode', 'purple'), ('locale', 'fr')");
    const auto applied = TestEnv::wait(fresh.carried->restore());
    ASSERT_TRUE(applied.isSuccess()) << applied.error().message.toStdString();
    EXPECT_EQ(applied.data(), QStringList{QStringLiteral("settings_inventory")});
    EXPECT_EQ(fresh.preferences->loadReceipt(), receipt);
    EXPECT_EQ(fresh.preferences->loadInventory()->lowStockThreshold, 4);
    EXPECT_TRUE(fresh.preferences->loadInventory()->requireBarcode);
    EXPECT_FALSE(fresh.store.contains(QStringLiteral("active_organization")));
    EXPECT_EQ(fresh.theme->getThemeMode(), ThemeModeOption::light);
    EXPECT_EQ(Localization::instance().locale(), QStringLiteral("en"));
}

}  // namespace
