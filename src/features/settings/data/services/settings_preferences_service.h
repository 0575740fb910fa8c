#pragma once

#include "features/settings/data/models/settings_model.h"
#include "features/settings/data/models/utc_instant.h"

#include <QList>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <utility>

class PreferenceStore;

// A stored section text that cannot be read: not a JSON object, or a key that is missing
// or of the wrong kind. The text stays as it is.
class SettingsFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The cached organisation of the signed-in account.
struct ActiveOrganization {
    nlohmann::ordered_json store;
    nlohmann::ordered_json user;
};

// Every settings section that does not live in the business row, as compact JSON texts in
// the preference store (the shop's fields among them as this till's copy: the row is what
// counts), plus the cached organisation and the two business-sync markers.
// No state of its own. Writers throw std::runtime_error when the preference file cannot be
// written; readers throw SettingsFormatError for a broken text.
class SettingsPreferencesService {
public:
    static constexpr const char* kGeneralExtra = "settings_general_extra";
    static constexpr const char* kStoreInfo = "settings_store_info";
    static constexpr const char* kReceipt = "settings_receipt";
    static constexpr const char* kInventory = "settings_inventory";
    static constexpr const char* kSecurity = "settings_security";
    static constexpr const char* kBackup = "settings_backup";
    static constexpr const char* kNotifications = "settings_notifications";
    static constexpr const char* kAppearanceExtra = "settings_appearance_extra";
    static constexpr const char* kCurrencyExtra = "settings_currency_extra";
    static constexpr const char* kActiveOrganization = "active_organization";
    static constexpr const char* kBusinessLocalUpdatedAt = "settings_business_local_updated_at";
    static constexpr const char* kBusinessSyncDirty = "settings_business_sync_dirty";

    SettingsPreferencesService();
    explicit SettingsPreferencesService(PreferenceStore& store);

    // Whole-section writers, replacing the old text.
    void saveGeneralExtra(const GeneralSettings& general);
    void saveStoreInfo(const StoreInfoSettings& storeInfo);
    void saveReceipt(const ReceiptSettings& receipt);
    void saveInventory(const InventorySettings& inventory);
    void saveSecurity(const SecuritySettings& security);
    void saveBackup(const BackupSettings& backup);
    void saveNotifications(const NotificationSettings& notifications);
    void saveAppearanceExtra(const AppearanceSettings& appearance);
    void saveCurrencyExtra(const CurrencyTaxSettings& currencyTax);

    // Strict readers: none when the key is missing.
    std::optional<StoreInfoSettings> loadStoreInfo() const;
    std::optional<ReceiptSettings> loadReceipt() const;
    std::optional<InventorySettings> loadInventory() const;
    std::optional<SecuritySettings> loadSecurity() const;
    std::optional<BackupSettings> loadBackup() const;
    std::optional<NotificationSettings> loadNotifications() const;

    // Seeding readers: a missing key gets the default section written and answered.
    StoreInfoSettings loadOrSeedStoreInfo();
    ReceiptSettings loadOrSeedReceipt();
    InventorySettings loadOrSeedInventory();
    SecuritySettings loadOrSeedSecurity();
    BackupSettings loadOrSeedBackup(const BackupSettings& fallback);
    NotificationSettings loadOrSeedNotifications();

    // Lay the stored fields over the given section; a missing key writes the defaults of
    // the stored fields (the rest of the section as given) and answers that.
    GeneralSettings applyOrSeedGeneralExtra(const GeneralSettings& general);
    AppearanceSettings applyOrSeedAppearanceExtra(const AppearanceSettings& appearance);
    CurrencyTaxSettings applyOrSeedCurrencyExtra(const CurrencyTaxSettings& currencyTax);

    // The stored texts of the settings sections that travel with a backup, by key.
    QList<std::pair<QString, QString>> settingsTexts() const;
    // Writes each given text that reads as the section of its key, as the writers above
    // would; a text for another key or one that does not read is skipped. Answers the
    // keys written. Throws std::runtime_error when the preference file cannot be written.
    QStringList applySettingsTexts(const QList<std::pair<QString, QString>>& texts);

    // {"user": user, "store": store}
    void saveActiveOrganization(const nlohmann::ordered_json& store, const nlohmann::ordered_json& user);
    // A text that does not read as {"user": {...}, "store": {...}} is removed; never throws
    // for the text itself.
    std::optional<ActiveOrganization> loadActiveOrganization();
    void clearActiveOrganization();

    void setBusinessLocalUpdatedAt(UtcInstant instant);
    // None when missing or not a date and time (the key stays).
    std::optional<UtcInstant> getBusinessLocalUpdatedAt() const;
    void setBusinessSyncDirty(bool dirty);
    void clearBusinessSyncState();

private:
    // Every section is read and written the same way, from its rows of settings.
    template <typename Section>
    std::optional<Section> loadSection(const char* key) const;
    template <typename Section>
    Section loadOrSeedSection(const char* key, const Section& seed);
    template <typename Section>
    Section applyOrSeedSection(const char* key, const Section& section);

    std::optional<nlohmann::ordered_json> readObject(const char* key) const;
    void writeText(const char* key, const nlohmann::ordered_json& json);

    PreferenceStore& store_;
};
