// The settings a shop's tills share live in the settings row, which travels with the shop's
// events; a till's own stay in its preferences. Real database files, preference files and
// backups.

#include "settings_test_fixture.h"

#include "core/state/effective_settings.h"
#include "features/backup/data/datasources/backup_local_datasource.h"
#include "features/backup/data/repositories/backup_repository.h"
#include "features/backup/data/services/backup_preferences.h"
#include "features/backup/presentation/cubit/settings_backup_cubit.h"
#include "features/settings/presentation/cubit/settings_cubit.h"

namespace {

// The columns of the row that a file made before held in the till's preferences.
constexpr const char* kShopColumns[] = {"decimal_precision",
                                        "issue_tax_invoices",
                                        "seller_name_arabic",
                                        "seller_name_english",
                                        "vat_number",
                                        "seller_address",
                                        "eta_rin",
                                        "eta_branch_code",
                                        "store_phone",
                                        "store_email",
                                        "store_address",
                                        "store_website",
                                        "store_tax_number",
                                        "receipt_header",
                                        "receipt_footer"};

// A Saudi shop's settings as a person enters them.
void enterShopSettings(SettingsCubit& settings) {
    const SettingsModel& now = settings.state().settings;
    settings.updateGeneral(now.general.copyWith({.storeName = QStringLiteral("Al Noor Market")}));
    settings.updateStoreInfo(now.storeInfo.copyWith({.phone = QStringLiteral("011 555 0101"),
                                                     .email = QStringLiteral("shop@alnoor.example"),
                                                     .address = QStringLiteral("King Fahd Road, Riyadh"),
                                                     .website = QStringLiteral("alnoor.example"),
                                                     .taxNumber = QStringLiteral("CR-1010")}));
    settings.updateReceipt(now.receipt.copyWith(
        {.widthMm = 58, .header = QStringLiteral("Welcome"), .footer = QStringLiteral("Thank you")}));
    settings.updateCurrencyTax(now.currencyTax.copyWith({.currency = QStringLiteral("SAR"),
                                                         .currencySymbol = QStringLiteral("ر.س"),
                                                         .decimalPrecision = 3,
                                                         .taxPercent = 15,
                                                         .taxEnabled = true,
                                                         .issueTaxInvoices = true,
                                                         .sellerNameArabic = QStringLiteral("سوق النور"),
                                                         .sellerNameEnglish = QStringLiteral("Al Noor Market"),
                                                         .vatNumber = QStringLiteral("300000000000003"),
                                                         .sellerAddress = QStringLiteral("Riyadh")}));
}

class ShopSettingsTest : public SettingsFixture {
protected:
    void TearDown() override {
        for (auto& cubit : cubits) cubit->close();
        cubits.clear();
        SettingsFixture::TearDown();
    }

    // The application starts on this file with these preferences.
    SettingsCubit& start(std::shared_ptr<SettingsPreferencesService> with = nullptr) {
        auto cubit = std::make_shared<SettingsCubit>(theme, with ? with : preferences, repository);
        EXPECT_TRUE(TestEnv::waitUntil([&] { return cubit->loadStatus() != SettingsCubit::LoadStatus::loading; }));
        EXPECT_EQ(cubit->loadStatus(), SettingsCubit::LoadStatus::loaded);
        cubits.push_back(cubit);
        return *cubit;
    }
    void save(SettingsCubit& settings) {
        TestEnv::wait(settings.save());
        ASSERT_FALSE(settings.state().errorMessage) << settings.state().errorMessage->toStdString();
    }
    std::string row(const char* columns) {
        return database.scalar(std::string("SELECT ") + columns + " FROM settings WHERE id = 1");
    }
    long long settingsEvents() {
        return std::stoll(database.scalar("SELECT count(*) FROM outbox_events WHERE kind LIKE 'settings.%'"));
    }
    // The file as the version before the row held the shop's settings left it; opened again
    // unless a copy of it is to be made first.
    void makeFileOfThePreviousSchema(bool open = true) {
        std::string sql;
        for (const char* column : kShopColumns) sql += std::string("ALTER TABLE settings DROP COLUMN ") + column + ";";
        database.exec(sql + "PRAGMA user_version = 12");
        if (open) TestEnv::wait(database.service().reopen());
    }
    // Preferences as a till of the version before kept the shop's settings in them.
    static void keepShopSettingsInPreferences(SettingsPreferencesService& into) {
        into.saveStoreInfo(StoreInfoSettings{}.copyWith(
            {.phone = QStringLiteral("0100 222 3333"), .address = QStringLiteral("12 Nile Street")}));
        into.saveReceipt(ReceiptSettings{}.copyWith({.widthMm = 58, .footer = QStringLiteral("Come again")}));
        into.saveCurrencyExtra(CurrencyTaxSettings{}.copyWith({.decimalPrecision = 3,
                                                               .issueTaxInvoices = true,
                                                               .sellerNameArabic = QStringLiteral("متجر النيل"),
                                                               .vatNumber = QStringLiteral("300000000000003"),
                                                               .etaRin = QStringLiteral("123456789")}));
    }

    std::vector<std::shared_ptr<SettingsCubit>> cubits;
};

// Saved, they are in the row; a start with another till's preferences reads them from there
// and keeps its own printer's paper.
TEST_F(ShopSettingsTest, TheShopsSettingsAreSavedInTheRowAndReadFromIt) {
    SettingsCubit& first = start();
    enterShopSettings(first);
    save(first);

    EXPECT_EQ(row("store_name || '|' || currency || '|' || decimal_precision || '|' || issue_tax_invoices || '|' || "
                  "seller_name_arabic || '|' || seller_name_english || '|' || vat_number || '|' || seller_address"),
              "Al Noor Market|SAR|3|1|سوق النور|Al Noor Market|300000000000003|Riyadh");
    EXPECT_EQ(row("store_phone || '|' || store_email || '|' || store_address || '|' || store_website || '|' || "
                  "store_tax_number || '|' || receipt_header || '|' || receipt_footer"),
              "011 555 0101|shop@alnoor.example|King Fahd Road, Riyadh|alnoor.example|CR-1010|Welcome|Thank you");

    QTemporaryDir otherDir;
    PreferenceStore otherStore(otherDir.filePath(QStringLiteral("preferences.json")));
    SettingsCubit& other = start(std::make_shared<SettingsPreferencesService>(otherStore));
    const SettingsModel& read = other.state().settings;
    EXPECT_EQ(read.currencyTax, first.state().settings.currencyTax);
    EXPECT_EQ(read.storeInfo, first.state().settings.storeInfo);
    EXPECT_EQ(read.receipt.header, QStringLiteral("Welcome"));
    EXPECT_EQ(read.receipt.footer, QStringLiteral("Thank you"));
    EXPECT_EQ(read.receipt.widthMm, ReceiptSettings{}.widthMm);
    EXPECT_EQ(EffectiveSettings::current().vatNumber, QStringLiteral("300000000000003"));
    EXPECT_EQ(EffectiveSettings::current().decimalPlaces, 3);
}

// The row a first start makes and the welcome's values never leave the till; what a person
// saves afterwards does.
TEST_F(ShopSettingsTest, AFirstStartLeavesNoSettingsEventAndAPersonsChangeDoes) {
    SettingsCubit& settings = start();
    EXPECT_EQ(database.count("settings"), 1);
    EXPECT_EQ(settingsEvents(), 0);

    settings.updateGeneral(settings.state().settings.general.copyWith({.storeName = QStringLiteral("Corner")}));
    TestEnv::wait(settings.saveFirstStart());
    EXPECT_EQ(row("store_name"), "Corner");
    EXPECT_EQ(settingsEvents(), 0);

    start();  // a restart
    EXPECT_EQ(settingsEvents(), 0);

    enterShopSettings(settings);
    save(settings);
    EXPECT_EQ(settingsEvents(), 1);
    EXPECT_EQ(database.scalar("SELECT json_extract(payload, '$.state.vat_number') || '|' || "
                              "json_extract(payload, '$.state.receipt_footer') FROM outbox_events "
                              "WHERE kind = 'settings.upsert'"),
              "300000000000003|Thank you");
}

// A file of the previous schema takes the till's preference values into the row once, with no
// event; later the row is what counts.
TEST_F(ShopSettingsTest, AFileOfThePreviousSchemaTakesThePreferenceValuesOnce) {
    database.exec("INSERT INTO settings (id, store_name, currency, currency_symbol) VALUES (1, 'Nile', 'EGP', 'E£')");
    makeFileOfThePreviousSchema();
    EXPECT_EQ(row("count(*)"), "1");
    EXPECT_EQ(row("coalesce(vat_number, 'null')"), "null");
    keepShopSettingsInPreferences(*preferences);

    const SettingsModel& read = start().state().settings;
    EXPECT_EQ(row("decimal_precision || '|' || issue_tax_invoices || '|' || seller_name_arabic || '|' || vat_number "
                  "|| '|' || eta_rin || '|' || store_phone || '|' || store_address || '|' || receipt_footer || '|' || "
                  "receipt_header || '|' || store_name"),
              "3|1|متجر النيل|300000000000003|123456789|0100 222 3333|12 Nile Street|Come again||Nile");
    EXPECT_EQ(settingsEvents(), 0);
    EXPECT_EQ(read.currencyTax.vatNumber, QStringLiteral("300000000000003"));
    EXPECT_EQ(read.receipt.widthMm, 58);

    // Once: a copy in the preferences that differs changes nothing any more.
    preferences->saveReceipt(ReceiptSettings{}.copyWith({.footer = QStringLiteral("Old copy")}));
    EXPECT_EQ(start().state().settings.receipt.footer, QStringLiteral("Come again"));
    EXPECT_EQ(row("receipt_footer"), "Come again");
}

// A backup made before the row held the shop's settings brings them back: its preferences go
// into the row of the file it restores.
TEST_F(ShopSettingsTest, ABackupFromBeforeStillBringsItsSettings) {
    database.exec("INSERT INTO settings (id, store_name, currency, currency_symbol) VALUES (1, 'Nile', 'EGP', 'E£')");
    keepShopSettingsInPreferences(*preferences);
    ASSERT_TRUE(TestEnv::wait(BackupPreferences(database.shared(), preferences, theme).store()).isSuccess());
    makeFileOfThePreviousSchema(false);
    const QString file = dir.filePath(QStringLiteral("before.db"));
    database.exec("VACUUM INTO '" + file.toStdString() + "'");
    TestEnv::wait(database.service().reopen());

    // Restored on a computer whose own till kept other values.
    QTemporaryDir otherDir;
    PreferenceStore otherStore(otherDir.filePath(QStringLiteral("preferences.json")));
    auto otherPreferences = std::make_shared<SettingsPreferencesService>(otherStore);
    otherPreferences->saveReceipt(ReceiptSettings{}.copyWith({.footer = QStringLiteral("Elsewhere")}));
    SettingsCubit& settings = start(otherPreferences);
    EXPECT_EQ(row("receipt_footer"), "Elsewhere");
    auto cubit =
        makeSettingsBackupCubit(std::make_shared<BackupRepository>(
                                    database.shared(), std::make_shared<BackupLocalDatasource>(database.shared()),
                                    std::make_shared<BackupFileService>()),
                                cubits.back());
    cubit->setPreferences(std::make_shared<BackupPreferences>(database.shared(), otherPreferences, theme));
    TestEnv::wait(cubit->importDatabase(file));
    ASSERT_FALSE(cubit->state().errorMessage) << cubit->state().errorMessage->toStdString();

    ASSERT_TRUE(
        TestEnv::waitUntil([&] { return settings.state().settings.receipt.footer == QStringLiteral("Come again"); }));
    EXPECT_EQ(settings.state().settings.currencyTax.vatNumber, QStringLiteral("300000000000003"));
    EXPECT_EQ(row("receipt_footer || '|' || vat_number || '|' || store_phone"),
              "Come again|300000000000003|0100 222 3333");
    EXPECT_EQ(settingsEvents(), 0);
}

// Another till's change the sync applied to the row shows without a restart; a field being
// edited keeps the edit, the others follow the shop, so a save takes no older value back.
TEST_F(ShopSettingsTest, AChangeAppliedToTheRowShowsWithoutARestart) {
    SettingsCubit& settings = start();
    database.exec("UPDATE settings SET currency = 'SAR', currency_symbol = 'ر.س', vat_number = '300000000000003'");
    TestEnv::wait(settings.takeShopSettings());
    EXPECT_EQ(settings.state().settings.currencyTax.currency, QStringLiteral("SAR"));
    EXPECT_EQ(settings.state().settings.currencyTax.vatNumber, QStringLiteral("300000000000003"));
    EXPECT_EQ(EffectiveSettings::current().currencyCode, QStringLiteral("SAR"));
    EXPECT_FALSE(settings.state().hasUnsavedChanges);

    settings.updateStoreInfo(settings.state().settings.storeInfo.copyWith({.phone = QStringLiteral("typing")}));
    database.exec("UPDATE settings SET store_phone = '011 555 0101', decimal_precision = 3");
    TestEnv::wait(settings.takeShopSettings());
    EXPECT_EQ(settings.state().settings.storeInfo.phone, QStringLiteral("typing"));
    EXPECT_TRUE(settings.state().hasUnsavedChanges);
    EXPECT_EQ(settings.state().settings.currencyTax.decimalPrecision, 3);
    EXPECT_EQ(EffectiveSettings::current().storePhone, QStringLiteral("011 555 0101"));
    EXPECT_EQ(EffectiveSettings::current().decimalPlaces, 3);
    save(settings);
    EXPECT_EQ(row("store_phone || '|' || decimal_precision || '|' || currency"), "typing|3|SAR");
}

}  // namespace
