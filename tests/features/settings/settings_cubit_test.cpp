#include "settings_test_fixture.h"

#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "features/settings/data/services/default_settings.h"
#include "features/settings/presentation/cubit/settings_cubit.h"

#include <QFile>
#include <QFuture>
#include <QSemaphore>

#include <SQLiteCpp/Database.h>

namespace {

using Json = nlohmann::ordered_json;

class SettingsCubitTest : public SettingsFixture {
protected:
    void TearDown() override {
        if (cubit) cubit->close();
        cubit.reset();
        SettingsFixture::TearDown();
    }

    SettingsCubit& start(SettingsCubit::ProfileNameSource profileName = nullptr, bool withRepository = true) {
        cubit = std::make_shared<SettingsCubit>(theme, preferences, withRepository ? repository : nullptr,
                                                std::move(profileName));
        QObject::connect(cubit.get(), &CubitBase::stateChanged, cubit.get(), [this] { ++emissions; });
        EXPECT_TRUE(TestEnv::waitUntil([&] { return cubit->loadStatus() != SettingsCubit::LoadStatus::loading; }));
        return *cubit;
    }
    const SettingsState& state() const { return cubit->state(); }
    std::string pref(const char* key) const {
        return store.getString(QString::fromLatin1(key)).value_or(QStringLiteral("<missing>")).toStdString();
    }
    std::string row(const char* columns) {
        return database.scalar(std::string("SELECT ") + columns + " FROM settings WHERE id = 1");
    }

    std::shared_ptr<SettingsCubit> cubit;
    int emissions = 0;
};

TEST_F(SettingsCubitTest, FirstStartWritesEverySectionAndSeedsTheBusinessRow) {
    start([] { return std::optional<QString>(QStringLiteral("Ann")); });

    EXPECT_EQ(cubit->loadStatus(), SettingsCubit::LoadStatus::loaded);
    EXPECT_EQ(state().settings.general.storeName, QStringLiteral("Ann"));
    EXPECT_FALSE(state().hasUnsavedChanges);
    EXPECT_EQ(row("store_name || '|' || currency || '|' || currency_symbol || '|' || tax_enabled || '|' || "
                  "tax_percentage || '|' || prices_include_tax"),
              "Ann|EGP|E£|0|14.0|0");

    const std::string lastBackup =
        DefaultSettings::backup().lastBackup.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toStdString();
    const std::vector<std::pair<std::string, std::string>> expected{
        {"settings_general_extra",
         R"({"businessType":"","timezone":"","language":"English","dateFormat":"DD/MM/YYYY","timeFormat":"24-hour"})"},
        {"settings_store_info", R"({"logoPath":null,"phone":"","email":"","address":"","website":"","taxNumber":""})"},
        {"settings_receipt",
         R"({"widthMm":80,"header":"","footer":"","showLogo":true,"showTax":true,"showCashier":true,"printAutomatically":false)"
         R"(,"printer":"system","printerHost":"","printerPort":9100,"printerDevice":"/dev/usb/lp0","printerWidthDots":576,"cashDrawer":false})"},
        {"settings_inventory",
         R"({"lowStockThreshold":10,"criticalStockThreshold":3,"allowNegativeStock":false,"autoSku":true,"requireBarcode":false,"defaultUnitId":null,"enableStockAlerts":true,"scalePatterns":""})"},
        {"settings_security",
         R"({"currentUser":"","role":"Administrator","rememberLogin":true,"sessionTimeoutMinutes":30,"saleNeedsOpenShift":false,"blindCount":false})"},
        {"settings_backup",
         R"({"automaticBackup":false,"backupFolder":"","databaseSizeMb":0.0,"lastBackup":")" + lastBackup +
             R"(","storageUsagePercent":0.0,"frequency":"daily","backupTime":"20:00","retentionPolicy":"keepLast10","compressionEnabled":false,"backupCount":0})"},
        {"settings_notifications",
         R"({"desktopNotifications":true,"lowStockAlerts":true,"backupReminder":true,"soundEnabled":true})"},
        {"settings_appearance_extra", R"({"compactDensity":false,"animationsEnabled":true,"largeText":false})"},
        {"settings_currency_extra",
         R"({"decimalPrecision":2,"issueTaxInvoices":false,"sellerNameArabic":"","sellerNameEnglish":"","vatNumber":"","sellerAddress":"","etaRin":"","etaBranchCode":""})"},
    };
    for (const auto& [key, text] : expected) EXPECT_EQ(pref(key.c_str()), text) << key;

    // Written in this order, and never the theme mode.
    QFile file(store.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<std::string> written;
    const Json preferencesFile = Json::parse(file.readAll().toStdString());
    for (const auto& [key, value] : preferencesFile.items())
        if (key.starts_with("settings_") && !key.starts_with("settings_business_")) written.push_back(key);
    std::vector<std::string> order;
    for (const auto& [key, text] : expected) order.push_back(key);
    EXPECT_EQ(written, order);
    EXPECT_FALSE(store.contains(QStringLiteral("appearance_theme_mode")));
}

TEST_F(SettingsCubitTest, LoadTakesTheStoredValues) {
    writeLocalRow(SettingsBusinessData{"Corner Shop", "USD", "$", true, 5, true});
    theme->saveThemeMode(ThemeModeOption::dark);
    preferences->saveGeneralExtra(GeneralSettings{}.copyWith({.language = QStringLiteral("Arabic")}));

    start([] { return std::optional<QString>(QStringLiteral("Ignored")); });

    const SettingsModel& settings = state().settings;
    EXPECT_EQ(settings.general.storeName, QStringLiteral("Corner Shop"));
    EXPECT_EQ(settings.general.language, QStringLiteral("Arabic"));
    EXPECT_EQ(settings.currencyTax, (CurrencyTaxSettings{"USD", "$", 2, 5, true, true}));
    EXPECT_EQ(settings.appearance.themeMode, ThemeModeOption::dark);
    // What was read is published, the shop's row and this till's own alike.
    const EffectiveSettingsValues& published = EffectiveSettings::current();
    EXPECT_EQ(published.storeName, QStringLiteral("Corner Shop"));
    EXPECT_EQ(published.currencyCode, QStringLiteral("USD"));
    EXPECT_EQ(published.taxPercent, 5);
    EXPECT_TRUE(published.pricesIncludeTax);
    EXPECT_EQ(published.receiptWidthMm, 80);
    EXPECT_FALSE(published.printAutomatically);
}

TEST_F(SettingsCubitTest, SaveWritesEverythingOnceAndOnlyWithChanges) {
    start();
    const int before = emissions;
    TestEnv::wait(cubit->save());
    EXPECT_EQ(emissions, before);  // nothing to save

    cubit->updateReceipt(state().settings.receipt.copyWith({.widthMm = 58}));
    cubit->updateCurrencyTax(state().settings.currencyTax.copyWith({.taxPercent = 10.5, .taxEnabled = true}));
    // Held, so the first save is still writing while the second comes.
    QSemaphore gate;
    QFuture<void> busy = database.service().run([&gate](SQLite::Database&) { gate.acquire(); });
    auto first = cubit->save();
    EXPECT_TRUE(state().isSaving);
    const int during = emissions;
    TestEnv::wait(cubit->save());  // ignored while the first runs
    EXPECT_EQ(emissions, during);
    gate.release();
    TestEnv::wait(busy);
    TestEnv::wait(std::move(first));

    EXPECT_FALSE(state().isSaving);
    EXPECT_FALSE(state().hasUnsavedChanges);
    EXPECT_EQ(state().successMessage, QStringLiteral("Settings saved successfully"));
    EXPECT_EQ(row("tax_percentage || '|' || tax_enabled"), "10.5|1");
    EXPECT_EQ(store.getBool(QStringLiteral("settings_business_sync_dirty")), true);
    EXPECT_EQ(preferences->loadReceipt()->widthMm, 58);

    cubit->dismissMessages();
    EXPECT_FALSE(state().successMessage);
}

TEST_F(SettingsCubitTest, AnEditMadeWhileSavingStaysUnsaved) {
    start();
    cubit->updateGeneral(state().settings.general.copyWith({.timezone = QStringLiteral("UTC")}));
    // Held, so the edit comes while the save is still writing.
    QSemaphore gate;
    QFuture<void> busy = database.service().run([&gate](SQLite::Database&) { gate.acquire(); });
    auto saving = cubit->save();
    cubit->updateNotifications(state().settings.notifications.copyWith({.soundEnabled = false}));
    gate.release();
    TestEnv::wait(busy);
    TestEnv::wait(std::move(saving));

    EXPECT_TRUE(state().hasUnsavedChanges);
    EXPECT_TRUE(state().successMessage);
    EXPECT_FALSE(state().settings.notifications.soundEnabled);
    EXPECT_TRUE(preferences->loadNotifications()->soundEnabled);  // not part of that save
    EXPECT_EQ(preferences->applyOrSeedGeneralExtra({}).timezone, QStringLiteral("UTC"));

    TestEnv::wait(cubit->save());
    EXPECT_FALSE(state().hasUnsavedChanges);
    EXPECT_FALSE(preferences->loadNotifications()->soundEnabled);
}

TEST_F(SettingsCubitTest, AFailedBusinessWriteWritesNoSection) {
    start();
    cubit->updateReceipt(state().settings.receipt.copyWith({.footer = QStringLiteral("Thanks")}));
    cubit->updateCurrencyTax(state().settings.currencyTax.copyWith({.taxPercent = -1}));
    TestEnv::wait(cubit->save());

    ASSERT_TRUE(state().errorMessage);
    EXPECT_TRUE(state().errorMessage->contains(QStringLiteral("CHECK"))) << state().errorMessage->toStdString();
    EXPECT_FALSE(state().successMessage);
    EXPECT_TRUE(state().hasUnsavedChanges);
    EXPECT_FALSE(state().isSaving);
    EXPECT_EQ(preferences->loadReceipt()->footer, QString());
    EXPECT_EQ(row("tax_percentage"), "14.0");

    cubit->updateCurrencyTax(state().settings.currencyTax.copyWith({.taxPercent = 3}));
    EXPECT_FALSE(state().errorMessage);  // an edit clears the messages
    TestEnv::wait(cubit->save());
    EXPECT_EQ(preferences->loadReceipt()->footer, QStringLiteral("Thanks"));
    EXPECT_EQ(row("tax_percentage"), "3.0");
}

TEST_F(SettingsCubitTest, AfterAFailedLoadSaveRefusesToWriteDefaults) {
    const char* broken = R"({"widthMm":"wide"})";
    store.setString(QStringLiteral("settings_receipt"), QString::fromLatin1(broken));
    writeLocalRow(SettingsBusinessData{"Corner Shop", "USD", "$", true, 5, false});

    start();
    const std::string generalBefore = pref("settings_general_extra");
    EXPECT_EQ(cubit->loadStatus(), SettingsCubit::LoadStatus::failed);
    EXPECT_EQ(state().settings.general.storeName, QStringLiteral("My Store"));  // the defaults stay on screen
    EXPECT_TRUE(TestEnv::readDebugLog().contains(QStringLiteral("SettingsCubit.loadPersistedSettings failed: ")));

    cubit->updateGeneral(state().settings.general.copyWith({.timezone = QStringLiteral("UTC")}));
    TestEnv::wait(cubit->save());
    EXPECT_EQ(state().errorMessage, trKey("settings.page.loadFailed"));
    EXPECT_TRUE(state().hasUnsavedChanges);
    EXPECT_EQ(row("store_name || '|' || currency"), "Corner Shop|USD");
    EXPECT_EQ(pref("settings_receipt"), broken);
    EXPECT_EQ(pref("settings_general_extra"), generalBefore);
}

TEST_F(SettingsCubitTest, AnUnreadableBusinessRowIsNotOverwrittenEither) {
    writeLocalRow(SettingsBusinessData{"Corner Shop", "USD", "$", true, 5, false});
    database.exec("UPDATE settings SET tax_percentage = 'much'");
    start();
    EXPECT_EQ(state().settings.general.storeName, QStringLiteral("My Store"));
    cubit->updateReceipt(state().settings.receipt.copyWith({.widthMm = 58}));
    TestEnv::wait(cubit->save());
    EXPECT_EQ(state().errorMessage, trKey("settings.page.loadFailed"));
    EXPECT_EQ(row("store_name || '|' || tax_percentage"), "Corner Shop|much");
}

TEST_F(SettingsCubitTest, EditsBeforeTheLoadEndsAreReplacedButStayUnsaved) {
    // Held, so the load is still running while the edits come.
    QSemaphore gate;
    QFuture<void> busy = database.service().run([&gate](SQLite::Database&) { gate.acquire(); });
    cubit = std::make_shared<SettingsCubit>(theme, preferences, repository);
    ASSERT_EQ(cubit->loadStatus(), SettingsCubit::LoadStatus::loading);
    cubit->updateReceipt(state().settings.receipt.copyWith({.widthMm = 112}));
    auto save = cubit->save();
    gate.release();
    TestEnv::wait(busy);
    TestEnv::wait(std::move(save));
    EXPECT_EQ(state().errorMessage, trKey("settings.page.stillLoading"));

    ASSERT_TRUE(TestEnv::waitUntil([&] { return cubit->loadStatus() == SettingsCubit::LoadStatus::loaded; }));
    EXPECT_EQ(state().settings.receipt.widthMm, 80);
    EXPECT_TRUE(state().hasUnsavedChanges);
}

TEST_F(SettingsCubitTest, RestoreDefaultsThenSaveWritesDefaultsAndPushesThem) {
    cacheOrganization();
    addRemoteStore("Corner Shop", "USD", "2026-01-05T10:00:00+00:00");
    writeLocalRow(SettingsBusinessData{"Corner Shop", "USD", "$", true, 5, true});
    setLocalTime("2026-01-05T10:00:00.000Z");
    theme->saveThemeMode(ThemeModeOption::dark);
    start();
    ASSERT_EQ(state().settings.appearance.themeMode, ThemeModeOption::dark);

    cubit->restoreDefaults();
    EXPECT_TRUE(state().hasUnsavedChanges);
    EXPECT_EQ(state().settings.appearance.themeMode, ThemeModeOption::system);
    TestEnv::wait(cubit->save());

    EXPECT_EQ(row("store_name || '|' || currency || '|' || currency_symbol || '|' || tax_enabled || '|' || "
                  "tax_percentage || '|' || prices_include_tax"),
              "My Store|EGP|E£|0|14.0|0");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return remoteStore().value("name", "") == "My Store"; }));
    EXPECT_EQ(remoteStore().value("currency_code", ""), "EGP");
    ASSERT_TRUE(TestEnv::waitUntil([&] { return dirty() == false; }));
    EXPECT_EQ(pref("appearance_theme_mode"), "dark");
}

TEST_F(SettingsCubitTest, BackendValuesReachTheStateOnlyWhileNothingIsEdited) {
    cacheOrganization();
    addRemoteStore("Remote Name", "SAR", "2026-01-05T10:05:00+00:00");
    writeLocalRow(SettingsBusinessData{"Local Name", "EGP", "E£", true, 5, false});
    setLocalTime("2026-01-05T10:00:00.000Z");
    start();
    ASSERT_TRUE(
        TestEnv::waitUntil([&] { return state().settings.general.storeName == QStringLiteral("Remote Name"); }));
    EXPECT_EQ(state().settings.currencyTax.currency, QStringLiteral("SAR"));
    EXPECT_EQ(state().settings.currencyTax.currencySymbol, QStringLiteral("E£"));
    EXPECT_FALSE(state().hasUnsavedChanges);
    // The row the sync wrote is published by the data layer itself.
    EXPECT_EQ(EffectiveSettings::current().storeName, QStringLiteral("Remote Name"));
    EXPECT_EQ(EffectiveSettings::current().currencyCode, QStringLiteral("SAR"));
    EXPECT_EQ(EffectiveSettings::current().taxPercent, 5);

    cubit->updateSecurity(state().settings.security.copyWith({.sessionTimeoutMinutes = 5}));
    Q_EMIT repository->remoteUpdates(SettingsBusinessData{"Dropped", "USD", "$", false, 0, false});
    EXPECT_EQ(state().settings.general.storeName, QStringLiteral("Remote Name"));
    EXPECT_EQ(EffectiveSettings::current().storeName, QStringLiteral("Remote Name"));
}

TEST_F(SettingsCubitTest, BackupStatusAndThemeAreStoredAtOnce) {
    start();
    cubit->updateBackup(state().settings.backup.copyWith({.automaticBackup = true}));
    const BackupSettings status = state().settings.backup.copyWith({.databaseSizeMb = 2.5, .backupCount = 4});
    cubit->applyBackupStatus(status);
    EXPECT_TRUE(state().hasUnsavedChanges);
    EXPECT_EQ(state().settings.backup, status);
    EXPECT_EQ(preferences->loadBackup(), status);  // including the unsaved choice

    cubit->updateAppearance(state().settings.appearance.copyWith({.themeMode = ThemeModeOption::light}));
    EXPECT_EQ(pref("appearance_theme_mode"), "light");
    EXPECT_EQ(preferences->applyOrSeedAppearanceExtra({}).largeText, false);
}

TEST_F(SettingsCubitTest, WithoutARepositoryTheBusinessFieldsStayDefaults) {
    writeLocalRow(SettingsBusinessData{"Corner Shop", "USD", "$", true, 5, false});
    start(nullptr, /*withRepository=*/false);
    EXPECT_EQ(state().settings.general.storeName, QStringLiteral("My Store"));
    cubit->updateGeneral(state().settings.general.copyWith({.storeName = QStringLiteral("Renamed")}));
    TestEnv::wait(cubit->save());
    EXPECT_TRUE(state().successMessage);
    EXPECT_EQ(row("store_name"), "Corner Shop");
}

TEST_F(SettingsCubitTest, TheApplicationWorksWhenTheBackendIsSlowFailingOrGarbled) {
    // The slow server answers only when it stops, after the test.
    for (auto fault :
         {BackendTestServer::Fault::serverError, BackendTestServer::Fault::malformed, BackendTestServer::Fault::slow}) {
        SCOPED_TRACE(static_cast<int>(fault));
        database.exec("DELETE FROM settings");
        store.clear();
        server.clearTable("stores");
        cacheOrganization();
        addRemoteStore("Remote", "USD", "2026-01-05T10:05:00+00:00");
        server.setFault(fault, "/rest/v1/stores");
        const size_t pushes = server.requestsTo("PATCH", "/rest/v1/stores").size();

        start();
        EXPECT_EQ(cubit->loadStatus(), SettingsCubit::LoadStatus::loaded);
        EXPECT_EQ(state().settings.general.storeName, QStringLiteral("My Store"));
        cubit->updateGeneral(state().settings.general.copyWith({.storeName = QStringLiteral("Mine")}));
        TestEnv::wait(cubit->save());
        EXPECT_EQ(state().successMessage, QStringLiteral("Settings saved successfully"));
        EXPECT_EQ(row("store_name"), "Mine");

        // The push reaches the faulty backend and changes nothing; the marker says the
        // backend is behind.
        ASSERT_TRUE(TestEnv::waitUntil([&] { return server.requestsTo("PATCH", "/rest/v1/stores").size() > pushes; }));
        EXPECT_EQ(dirty(), true);
        EXPECT_EQ(remoteStore().value("name", ""), "Remote");
        cubit->close();
        cubit.reset();
    }
}

TEST_F(SettingsCubitTest, SavedSettingsTakeEffectAndTheDecimalPlacesAreKept) {
    start();
    const EffectiveSettingsValues& effective = EffectiveSettings::current();
    EXPECT_EQ(effective.currencySymbol, QStringLiteral("E£"));

    cubit->updateCurrencyTax(state().settings.currencyTax.copyWith(
        {.currency = QStringLiteral("SAR"), .currencySymbol = QStringLiteral("ر.س"), .decimalPrecision = 3}));
    cubit->updateInventory(state().settings.inventory.copyWith({.allowNegativeStock = true}));
    // An edit takes effect once saved.
    EXPECT_EQ(effective.currencySymbol, QStringLiteral("E£"));
    EXPECT_FALSE(effective.allowNegativeStock);
    TestEnv::wait(cubit->save());
    EXPECT_EQ(effective.currencyCode, QStringLiteral("SAR"));
    EXPECT_EQ(effective.currencySymbol, QStringLiteral("ر.س"));
    EXPECT_EQ(effective.decimalPlaces, 3);
    EXPECT_TRUE(effective.allowNegativeStock);
    EXPECT_EQ(
        pref("settings_currency_extra"),
        R"({"decimalPrecision":3,"issueTaxInvoices":false,"sellerNameArabic":"","sellerNameEnglish":"","vatNumber":"","sellerAddress":"","etaRin":"","etaBranchCode":""})");

    // The appearance shows at once, saved or not.
    cubit->updateAppearance(state().settings.appearance.copyWith({.compactDensity = true, .largeText = true}));
    EXPECT_TRUE(effective.compactDensity);
    EXPECT_TRUE(effective.largeText);

    // A restart reads them back and hands them on.
    cubit->close();
    EffectiveSettings::instance().set({});
    start();
    EXPECT_EQ(state().settings.currencyTax.decimalPrecision, 3);
    EXPECT_EQ(effective.decimalPlaces, 3);
    EXPECT_EQ(effective.currencySymbol, QStringLiteral("ر.س"));
    EXPECT_TRUE(effective.allowNegativeStock);
}

}  // namespace
