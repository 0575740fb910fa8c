#include "features/settings/data/services/default_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsModel, DefaultsAreBuiltOncePerRunForTheBackupTime) {
    const SettingsModel first = DefaultSettings::build();
    const SettingsModel second = DefaultSettings::build();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first.backup.lastBackup.isValid());
    EXPECT_EQ(first.general.storeName, QStringLiteral("My Store"));
    EXPECT_EQ(first.currencyTax.currencySymbol, QStringLiteral("E£"));
    EXPECT_EQ(first.currencyTax.taxPercent, 14.0);
    EXPECT_EQ(first.appearance.themeMode, ThemeModeOption::system);
    EXPECT_EQ(first.about.applicationName, QStringLiteral("Ambrel"));
    EXPECT_EQ(first.about.databaseVersion, QStringLiteral("v1"));
}

TEST(SettingsModel, EnumerationNamesFallBackOnAnythingUnknown) {
    EXPECT_EQ(BackupFrequencies::fromName(QStringLiteral("weekly")), BackupFrequency::weekly);
    EXPECT_EQ(BackupFrequencies::fromName(QStringLiteral("Weekly")), BackupFrequency::daily);
    EXPECT_EQ(BackupFrequencies::fromName(std::nullopt), BackupFrequency::daily);
    for (const auto& name : {std::optional<QString>(QStringLiteral("keepAll")), std::optional<QString>(QString()),
                             std::optional<QString>()})
        EXPECT_EQ(BackupRetentionPolicies::fromName(name), BackupRetentionPolicy::keepLast10);
    EXPECT_EQ(BackupRetentionPolicies::fromName(QStringLiteral("unlimited")), BackupRetentionPolicy::unlimited);
    EXPECT_EQ(BackupRetentionPolicies::keepCount(BackupRetentionPolicy::keepLast30), 30);
    EXPECT_EQ(BackupRetentionPolicies::keepCount(BackupRetentionPolicy::unlimited), std::nullopt);
    EXPECT_EQ(BackupFrequencies::toString(BackupFrequency::monthly), QStringLiteral("BackupFrequency.monthly"));
    EXPECT_EQ(ThemeModeOptions::fromName(QStringLiteral("Dark")), ThemeModeOption::system);
}

TEST(SettingsModel, CopiesChangeOnlyWhatIsGiven) {
    InventorySettings inventory;
    inventory.defaultUnitId = 4;
    EXPECT_EQ(inventory.copyWith({.defaultUnitId = 7, .clearDefaultUnitId = true}).defaultUnitId, std::nullopt);
    EXPECT_EQ(inventory.copyWith({.defaultUnitId = 7}).defaultUnitId, 7);
    EXPECT_EQ(inventory.copyWith({.autoSku = false}).defaultUnitId, 4);

    StoreInfoSettings store;
    store.logoPath = QStringLiteral("/logo.png");
    const StoreInfoSettings changed =
        store.copyWith({.phone = QStringLiteral("0100"), .taxNumber = QStringLiteral("T1")});
    EXPECT_EQ(changed.logoPath, QStringLiteral("/logo.png"));
    EXPECT_EQ(changed.phone, QStringLiteral("0100"));

    SecuritySettings security;
    security.currentUser = QStringLiteral("ann");
    EXPECT_EQ(security.copyWith({.rememberLogin = false}).currentUser, QStringLiteral("ann"));

    SettingsModel model = DefaultSettings::build();
    model.about.supportContact = QStringLiteral("tampered");
    const SettingsModel copy = model.copyWith({.backup = model.backup.copyWith({.backupCount = 3})});
    EXPECT_EQ(copy.backup.backupCount, 3);
    EXPECT_EQ(copy.general, model.general);
    EXPECT_EQ(copy.about, AboutInfo{});
}

}  // namespace
