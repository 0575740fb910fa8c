/*
 * Checks how settings sections are turned into JSON texts in a preference store and read back,
 * including what happens to missing, incomplete and unreadable texts. Each test gets a fresh store
 * in a temporary directory. It either saves through the service and inspects the raw text, or
 * plants raw text and calls a reader. The readers treat bad input differently: strict section
 * readers throw and leave the text, the organization reader deletes it, and the instant and theme
 * readers fall back while keeping it. The last test covers moving sections between stores as
 * texts, where only those that can be read are applied.
 */
#include "features/settings/data/services/settings_preferences_service.h"
#include "core/storage/preference_store.h"
#include "core/storage/theme_preference_service.h"
#include "features/settings/data/services/default_settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

// Members are constructed in declaration order, and the order matters: the store takes its path
// from the directory and the service works on the store. Destruction runs in reverse, so the
// directory goes last.
class SettingsPreferencesTest : public ::testing::Test {
protected:
    // An absent key becomes a visible marker, so a failed comparison prints something readable and
    // no empty optional is dereferenced.
    std::string text(const char* key) const {
        return store.getString(QString::fromLatin1(key)).value_or(QStringLiteral("<missing>")).toStdString();
    }
    // Writes past the service, which lets a test plant texts that no save method would produce.
    void put(const char* key, const char* value) {
        store.setString(QString::fromLatin1(key), QString::fromUtf8(value));
    }

    QTemporaryDir dir;
    PreferenceStore store{dir.filePath(QStringLiteral("preferences.json"))};
    SettingsPreferencesService service{store};
};

TEST_F(SettingsPreferencesTest, SectionsAreWrittenAsCompactJsonWithFixedKeyOrder) {
    BackupSettings backup;
    // The 120 milliseconds are there to show up as ".120" in the stored text, which carries no
    // zone suffix.
    backup.lastBackup = QDateTime(QDate(2026, 3, 4), QTime(20, 0, 5, 120));
    backup.frequency = BackupFrequency::weekly;
    backup.databaseSizeMb = 1.5;
    InventorySettings inventory;
    inventory.defaultUnitId = 3;
    StoreInfoSettings storeInfo;
    storeInfo.logoPath = QStringLiteral("C:/logo.png");

    service.saveBackup(backup);
    service.saveInventory(inventory);
    service.saveStoreInfo(storeInfo);
    service.saveGeneralExtra(GeneralSettings{});
    service.saveAppearanceExtra(AppearanceSettings{});

    // Whole texts are compared, so key order, spacing and number form all count: a double of zero
    // must appear as 0.0, not 0. Changing the order of the keys breaks this even though the JSON
    // would mean the same.
    EXPECT_EQ(
        text("settings_backup"),
        R"({"automaticBackup":false,"backupFolder":"","databaseSizeMb":1.5,"lastBackup":"2026-03-04T20:00:05.120",)"
        R"("storageUsagePercent":0.0,"frequency":"weekly","backupTime":"20:00","retentionPolicy":"keepLast10",)"
        R"("compressionEnabled":false,"backupCount":0})");
    EXPECT_EQ(text("settings_inventory"),
              R"({"lowStockThreshold":10,"criticalStockThreshold":3,"allowNegativeStock":false,"autoSku":true,)"
              R"("requireBarcode":false,"defaultUnitId":3,"enableStockAlerts":true,"scalePatterns":""})");
    EXPECT_EQ(text("settings_store_info"),
              R"({"logoPath":"C:/logo.png","phone":"","email":"","address":"","website":"","taxNumber":""})");
    EXPECT_EQ(
        text("settings_general_extra"),
        R"({"businessType":"","timezone":"","language":"English","dateFormat":"DD/MM/YYYY","timeFormat":"24-hour"})");
    EXPECT_EQ(text("settings_appearance_extra"),
              R"({"compactDensity":false,"animationsEnabled":true,"largeText":false})");

    // And they read back as written.
    EXPECT_EQ(service.loadBackup(), backup);
    // Comparing with the whole struct also covers the fields left at their defaults.
    EXPECT_EQ(service.loadInventory(), inventory);
    EXPECT_EQ(service.loadStoreInfo(), storeInfo);
}

TEST_F(SettingsPreferencesTest, StrictReadersRefuseBrokenTextsAndLeaveThem) {
    // Each row spoils one thing: a fractional integer, a missing required key, a null where a
    // string belongs, text that is no JSON, an array in place of an object, an unparsable date, or
    // a wrong type. The backupCount row shows that a key which may be absent is still refused when
    // present with the wrong type.
    const std::pair<const char*, const char*> broken[] = {
        {"settings_receipt",
         R"({"widthMm":80.5,"header":"","footer":"","showLogo":true,"showTax":true,"showCashier":true})"},
        {"settings_receipt", R"({"widthMm":80,"header":"","footer":"","showLogo":true,"showTax":true})"},
        {"settings_security", R"({"currentUser":"","role":null,"rememberLogin":true,"sessionTimeoutMinutes":30})"},
        {"settings_notifications", "not json"},
        {"settings_notifications", "[true,true,true,true]"},
        {"settings_backup",
         R"({"automaticBackup":false,"backupFolder":"","databaseSizeMb":0,"lastBackup":"someday","storageUsagePercent":0})"},
        {"settings_backup",
         R"({"automaticBackup":false,"backupFolder":"","databaseSizeMb":0,"lastBackup":"2026-01-01T10:00:00.000","storageUsagePercent":0,"backupCount":"3"})"},
        {"settings_store_info", R"({"phone":"","email":"","address":"","website":7,"taxNumber":""})"},
    };
    // Keys repeat across rows, so each put replaces the text of the row before. The key picks the
    // one reader that runs.
    for (const auto& [key, value] : broken) {
        put(key, value);
        // The seeding readers fill in a missing key, but a key that is present and unreadable must
        // throw instead of being treated as missing.
        EXPECT_THROW(
            {
                if (std::string(key) == "settings_receipt") service.loadOrSeedReceipt();
                if (std::string(key) == "settings_security") service.loadOrSeedSecurity();
                if (std::string(key) == "settings_notifications") service.loadOrSeedNotifications();
                if (std::string(key) == "settings_backup") service.loadOrSeedBackup(DefaultSettings::backup());
                if (std::string(key) == "settings_store_info") service.loadOrSeedStoreInfo();
            },
            SettingsFormatError)
            << value;
        // Had the reader seeded defaults before or after throwing, the user's text would be lost
        // here.
        EXPECT_EQ(text(key), value);
    }
    // The counterpart of the first two rows: a whole number and all six required keys are enough.
    // The printer keys that a save also writes may be absent.
    put("settings_receipt",
        R"({"widthMm":80,"header":"","footer":"","showLogo":true,"showTax":true,"showCashier":true})");
    EXPECT_EQ(service.loadReceipt()->widthMm, 80);
}

TEST_F(SettingsPreferencesTest, OptionalKeysReadWithTheirFallbacks) {
    // Holds just the five required keys. The whole number 2 for databaseSizeMb must be accepted as
    // the double 2.0.
    put("settings_backup",
        R"({"automaticBackup":true,"backupFolder":"D:/b","databaseSizeMb":2,"lastBackup":"2026-01-01T10:00:00.000","storageUsagePercent":1})");
    const BackupSettings backup = *service.loadBackup();
    EXPECT_TRUE(backup.automaticBackup);
    EXPECT_EQ(backup.frequency, BackupFrequency::daily);
    EXPECT_EQ(backup.retentionPolicy, BackupRetentionPolicy::keepLast10);
    EXPECT_EQ(backup.backupTime, QStringLiteral("20:00"));
    EXPECT_FALSE(backup.compressionEnabled);
    EXPECT_EQ(backup.backupCount, 0);
    EXPECT_EQ(backup.databaseSizeMb, 2.0);
    EXPECT_EQ(backup.lastBackup, QDateTime(QDate(2026, 1, 1), QTime(10, 0)));

    // The %1 placeholder lets the same text be tried with two values for defaultUnitId. It has no
    // scalePatterns key, so that one is optional too.
    const char* inventory =
        R"({"lowStockThreshold":10,"criticalStockThreshold":3,"allowNegativeStock":false,"autoSku":true,"requireBarcode":false,"defaultUnitId":%1,"enableStockAlerts":true})";
    // A quoted "3" is read as no unit rather than as a number or an error, so this field is more
    // lenient than the required ones.
    put("settings_inventory", QString::fromLatin1(inventory).arg(QStringLiteral("\"3\"")).toUtf8().constData());
    EXPECT_EQ(service.loadInventory()->defaultUnitId, std::nullopt);
    put("settings_inventory", QString::fromLatin1(inventory).arg(QStringLiteral("3")).toUtf8().constData());
    EXPECT_EQ(service.loadInventory()->defaultUnitId, 3);

    put("settings_store_info", R"({"phone":"1","email":"","address":"","website":"","taxNumber":""})");
    EXPECT_EQ(service.loadStoreInfo()->logoPath, std::nullopt);
}

TEST_F(SettingsPreferencesTest, ApplyingReadersLayStoredFieldsOverTheGivenSection) {
    // Arabic differs from the default language, English, so the checks below can tell a kept value
    // from a default.
    GeneralSettings given;
    given.storeName = QStringLiteral("Ann's");
    given.language = QStringLiteral("Arabic");
    put("settings_general_extra", R"({"timezone":"Asia/Dubai"})");
    const GeneralSettings applied = service.applyOrSeedGeneralExtra(given);
    EXPECT_EQ(applied.timezone, QStringLiteral("Asia/Dubai"));
    EXPECT_EQ(applied.language, QStringLiteral("Arabic"));
    EXPECT_EQ(applied.storeName, QStringLiteral("Ann's"));
    EXPECT_EQ(text("settings_general_extra"), R"({"timezone":"Asia/Dubai"})");  // nothing written

    // One stored field of the wrong type refuses the whole section; the given values do not stand
    // in for it.
    put("settings_general_extra", R"({"timezone":3})");
    EXPECT_THROW(service.applyOrSeedGeneralExtra(given), SettingsFormatError);

    // largeText belongs to the stored fields and themeMode does not, so seeding resets the first
    // to false and keeps the second.
    AppearanceSettings appearance;
    appearance.themeMode = ThemeModeOption::dark;
    appearance.largeText = true;
    const AppearanceSettings seeded = service.applyOrSeedAppearanceExtra(appearance);
    EXPECT_FALSE(seeded.largeText);  // the missing key seeds the defaults of the stored fields
    EXPECT_EQ(seeded.themeMode, ThemeModeOption::dark);
    EXPECT_EQ(text("settings_appearance_extra"),
              R"({"compactDensity":false,"animationsEnabled":true,"largeText":false})");
}

TEST_F(SettingsPreferencesTest, ActiveOrganizationAndSyncMarkers) {
    // The store is passed first and the user second, while the stored text puts the user first.
    service.saveActiveOrganization(Json{{"id", "s1"}, {"name", "Shop"}}, Json{{"id", "u1"}});
    EXPECT_EQ(text("active_organization"), R"({"user":{"id":"u1"},"store":{"id":"s1","name":"Shop"}})");
    const auto organization = service.loadActiveOrganization();
    ASSERT_TRUE(organization);
    EXPECT_EQ(organization->store.value("id", ""), "s1");

    // Covers broken JSON, a missing store and a user that is no object. Unlike a settings section,
    // an unreadable organization is removed, so the next load finds no key at all.
    for (const char* unreadable : {"not json", R"({"user":{"id":"u1"}})", R"({"user":1,"store":{}})"}) {
        put("active_organization", unreadable);
        EXPECT_FALSE(service.loadActiveOrganization()) << unreadable;
        EXPECT_FALSE(store.contains(QStringLiteral("active_organization")));
    }

    const UtcInstant at = *UtcInstants::parse(QStringLiteral("2026-01-05T10:00:00.250Z"));
    service.setBusinessLocalUpdatedAt(at);
    EXPECT_EQ(text("settings_business_local_updated_at"), "2026-01-05T10:00:00.250Z");
    EXPECT_EQ(service.getBusinessLocalUpdatedAt(), at);
    // An unreadable time counts as no time, yet the text stays until it is overwritten or cleared.
    put("settings_business_local_updated_at", "yesterday");
    EXPECT_EQ(service.getBusinessLocalUpdatedAt(), std::nullopt);
    EXPECT_TRUE(store.contains(QStringLiteral("settings_business_local_updated_at")));

    service.setBusinessSyncDirty(true);
    EXPECT_EQ(store.getBool(QStringLiteral("settings_business_sync_dirty")), true);
    // Clearing removes both keys instead of storing false, so afterwards the state is the same as
    // if none had been set.
    service.clearBusinessSyncState();
    EXPECT_FALSE(store.contains(QStringLiteral("settings_business_sync_dirty")));
    EXPECT_FALSE(store.contains(QStringLiteral("settings_business_local_updated_at")));
}

TEST_F(SettingsPreferencesTest, InstantsKeepMicrosecondsAndZones) {
    // Six fraction digits survive the round trip and the +00:00 offset is written as Z. An instant
    // with whole milliseconds is written with three digits, as in the test above.
    const auto backend = UtcInstants::parse(QStringLiteral("2026-01-05T10:05:00.123456+00:00"));
    ASSERT_TRUE(backend);
    EXPECT_EQ(UtcInstants::format(*backend), QStringLiteral("2026-01-05T10:05:00.123456Z"));
    // 12:05 at +02:00 is 10:05 in UTC, so both must parse to the same instant.
    EXPECT_EQ(UtcInstants::parse(QStringLiteral("2026-01-05T12:05:00+02:00")),
              UtcInstants::parse(QStringLiteral("2026-01-05T10:05:00Z")));
    // One microsecond must be enough to order two instants; at millisecond precision these would
    // be equal.
    EXPECT_GT(*UtcInstants::parse(QStringLiteral("2026-01-05T10:05:00.000001Z")),
              *UtcInstants::parse(QStringLiteral("2026-01-05T10:05:00Z")));
    // An empty text, a time without a date, month 13 and trailing letters after the Z are all
    // refused.
    for (const char* bad : {"", "10:05", "2026-13-01T00:00:00Z", "2026-01-05T10:05:00Zulu"})
        EXPECT_FALSE(UtcInstants::parse(QString::fromLatin1(bad))) << bad;
}

TEST_F(SettingsPreferencesTest, ThemeModeIsStoredByName) {
    // Works on the same store as the fixture, so text and put see its key.
    ThemePreferenceService theme(store);
    EXPECT_EQ(theme.getThemeMode(), ThemeModeOption::system);
    theme.saveThemeMode(ThemeModeOption::dark);
    EXPECT_EQ(text("appearance_theme_mode"), "dark");
    EXPECT_EQ(theme.getThemeMode(), ThemeModeOption::dark);
    // Names match case-sensitively; an unknown one gives the system mode, just as a missing key
    // does.
    put("appearance_theme_mode", "Dark");
    EXPECT_EQ(theme.getThemeMode(), ThemeModeOption::system);
}

TEST_F(SettingsPreferencesTest, TheSettingsSectionsTravelAsTextsAndComeBackOnlyWhenTheyRead) {
    service.saveReceipt(ReceiptSettings{});
    service.saveGeneralExtra(GeneralSettings{});
    service.saveActiveOrganization(Json{{"id", "s"}}, Json{{"id", "u"}});
    service.setBusinessSyncDirty(true);
    QStringList keys;
    // The receipt was saved first but is listed second, so the order does not follow the saves.
    // The organization and the dirty marker belong to this device's state and are left out.
    for (const auto& [key, value] : service.settingsTexts()) keys << key;
    EXPECT_EQ(keys, (QStringList{QStringLiteral("settings_general_extra"), QStringLiteral("settings_receipt")}));

    // Extra keys are dropped and absent optional ones take their defaults, as on loading.
    const QList<std::pair<QString, QString>> texts{
        {QStringLiteral("settings_receipt"),
         QStringLiteral(
             R"({"widthMm":58,"header":"H","footer":"F","showLogo":false,"showTax":true,"showCashier":true,"x":1})")},
        {QStringLiteral("settings_inventory"), QStringLiteral(R"({"lowStockThreshold":"ten"})")},
        {QStringLiteral("settings_notifications"), QStringLiteral("[1, 2]")},
        {QStringLiteral("active_organization"), QStringLiteral(R"({"user":{},"store":{}})")},
        {QStringLiteral("settings_appearance_extra"), QStringLiteral(R"({"largeText":true})")},
    };
    // Returns the keys that were applied, in the order given. The three others are skipped without
    // an exception and without stopping the ones after them.
    EXPECT_EQ(service.applySettingsTexts(texts),
              (QStringList{QStringLiteral("settings_receipt"), QStringLiteral("settings_appearance_extra")}));
    // The text is written anew from the parsed section, not copied: "x" disappears and seven
    // absent printer keys appear with their defaults.
    EXPECT_EQ(
        text("settings_receipt"),
        R"({"widthMm":58,"header":"H","footer":"F","showLogo":false,"showTax":true,"showCashier":true,)"
        R"("printAutomatically":false,"printer":"system","printerHost":"","printerPort":9100,"printerDevice":"/dev/usb/lp0","printerWidthDots":576,"cashDrawer":false})");
    EXPECT_EQ(text("settings_appearance_extra"),
              R"({"compactDensity":false,"animationsEnabled":true,"largeText":true})");
    // A refused section leaves no key behind, neither the bad text nor defaults.
    EXPECT_FALSE(store.contains(QStringLiteral("settings_inventory")));
    EXPECT_FALSE(store.contains(QStringLiteral("settings_notifications")));
    // The incoming organization is well-formed JSON but not a settings section, so the one saved
    // earlier stays.
    EXPECT_EQ(text("active_organization"), R"({"user":{"id":"u"},"store":{"id":"s"}})");
}

}  // namespace
