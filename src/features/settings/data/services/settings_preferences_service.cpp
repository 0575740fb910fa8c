#include "features/settings/data/services/settings_preferences_service.h"

#include "core/storage/preference_store.h"

#include <QDate>

#include <limits>

using Json = nlohmann::ordered_json;

namespace {

std::string str(const QString& text) { return text.toStdString(); }

// Reads one section object; every mismatch names the section and the key.
class SectionReader {
public:
    SectionReader(const Json& object, const char* section) : object_(object), section_(section) {}

    bool present(const char* key) const { return object_.contains(key) && !object_.at(key).is_null(); }

    QString text(const char* key) const {
        const Json& value = required(key);
        if (!value.is_string()) fail(key, "a text");
        return QString::fromStdString(value.get<std::string>());
    }
    bool boolean(const char* key) const {
        const Json& value = required(key);
        if (!value.is_boolean()) fail(key, "a boolean");
        return value.get<bool>();
    }
    int integer(const char* key) const { return toInt(required(key), key); }
    double number(const char* key) const {
        const Json& value = required(key);
        if (!value.is_number()) fail(key, "a number");
        return value.get<double>();
    }

    std::optional<QString> optionalText(const char* key) const {
        if (!present(key)) return std::nullopt;
        return text(key);
    }
    std::optional<bool> optionalBoolean(const char* key) const {
        if (!present(key)) return std::nullopt;
        return boolean(key);
    }
    std::optional<int> optionalInteger(const char* key) const {
        if (!present(key)) return std::nullopt;
        return integer(key);
    }

    // Only an integer counts; anything else reads as none.
    std::optional<int> lenientInteger(const char* key) const {
        if (!present(key) || !object_.at(key).is_number_integer()) return std::nullopt;
        return toInt(object_.at(key), key);
    }

    QDateTime dateTime(const char* key) const {
        const QString value = text(key);
        if (auto instant = UtcInstants::parse(value)) {
            const auto ms = std::chrono::floor<std::chrono::milliseconds>(instant->time_since_epoch()).count();
            return QDateTime::fromMSecsSinceEpoch(ms);
        }
        const QDate date = QDate::fromString(value, Qt::ISODate);
        if (date.isValid() && value.size() == 10) return date.startOfDay();
        fail(key, "a date and time");
    }

    [[noreturn]] void fail(const char* key, const char* expected) const {
        throw SettingsFormatError(std::string(section_) + ": \"" + key + "\" must be " + expected);
    }

private:
    const Json& required(const char* key) const {
        if (!present(key)) fail(key, "present");
        return object_.at(key);
    }
    int toInt(const Json& value, const char* key) const {
        if (!value.is_number_integer()) fail(key, "a whole number");
        const long long number = value.get<long long>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            fail(key, "a whole number in range");
        return static_cast<int>(number);
    }

    const Json& object_;
    const char* section_;
};

// "2026-05-01T20:00:00.000": local time, no zone.
std::string localIso(const QDateTime& moment) {
    const QDateTime local = (moment.isValid() ? moment : QDateTime::currentDateTime()).toLocalTime();
    return str(local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
}

Json generalJson(const GeneralSettings& s) {
    return Json{{"businessType", str(s.businessType)},
                {"timezone", str(s.timezone)},
                {"language", str(s.language)},
                {"dateFormat", str(s.dateFormat)},
                {"timeFormat", str(s.timeFormat)}};
}

Json storeInfoJson(const StoreInfoSettings& s) {
    return Json{{"logoPath", s.logoPath ? Json(str(*s.logoPath)) : Json(nullptr)},
                {"phone", str(s.phone)},
                {"email", str(s.email)},
                {"address", str(s.address)},
                {"website", str(s.website)},
                {"taxNumber", str(s.taxNumber)}};
}

Json receiptJson(const ReceiptSettings& s) {
    return Json{{"widthMm", s.widthMm},        {"header", str(s.header)}, {"footer", str(s.footer)},
                {"showLogo", s.showLogo},      {"showTax", s.showTax},    {"showCashier", s.showCashier}};
}

Json inventoryJson(const InventorySettings& s) {
    return Json{{"lowStockThreshold", s.lowStockThreshold},
                {"criticalStockThreshold", s.criticalStockThreshold},
                {"allowNegativeStock", s.allowNegativeStock},
                {"autoSku", s.autoSku},
                {"requireBarcode", s.requireBarcode},
                {"defaultUnitId", s.defaultUnitId ? Json(*s.defaultUnitId) : Json(nullptr)},
                {"enableStockAlerts", s.enableStockAlerts}};
}

Json securityJson(const SecuritySettings& s) {
    return Json{{"currentUser", str(s.currentUser)},
                {"role", str(s.role)},
                {"rememberLogin", s.rememberLogin},
                {"sessionTimeoutMinutes", s.sessionTimeoutMinutes}};
}

Json backupJson(const BackupSettings& s) {
    return Json{{"automaticBackup", s.automaticBackup},
                {"backupFolder", str(s.backupFolder)},
                {"databaseSizeMb", s.databaseSizeMb},
                {"lastBackup", localIso(s.lastBackup)},
                {"storageUsagePercent", s.storageUsagePercent},
                {"frequency", str(BackupFrequencies::name(s.frequency))},
                {"backupTime", str(s.backupTime)},
                {"retentionPolicy", str(BackupRetentionPolicies::name(s.retentionPolicy))},
                {"compressionEnabled", s.compressionEnabled},
                {"backupCount", s.backupCount}};
}

Json notificationsJson(const NotificationSettings& s) {
    return Json{{"desktopNotifications", s.desktopNotifications},
                {"lowStockAlerts", s.lowStockAlerts},
                {"backupReminder", s.backupReminder},
                {"soundEnabled", s.soundEnabled}};
}

Json appearanceJson(const AppearanceSettings& s) {
    return Json{{"compactDensity", s.compactDensity}, {"animationsEnabled", s.animationsEnabled}, {"largeText", s.largeText}};
}

StoreInfoSettings storeInfoFrom(const Json& json) {
    const SectionReader r(json, SettingsPreferencesService::kStoreInfo);
    StoreInfoSettings s;
    s.logoPath = r.optionalText("logoPath");
    s.phone = r.text("phone");
    s.email = r.text("email");
    s.address = r.text("address");
    s.website = r.text("website");
    s.taxNumber = r.text("taxNumber");
    return s;
}

ReceiptSettings receiptFrom(const Json& json) {
    const SectionReader r(json, SettingsPreferencesService::kReceipt);
    ReceiptSettings s;
    s.widthMm = r.integer("widthMm");
    s.header = r.text("header");
    s.footer = r.text("footer");
    s.showLogo = r.boolean("showLogo");
    s.showTax = r.boolean("showTax");
    s.showCashier = r.boolean("showCashier");
    return s;
}

InventorySettings inventoryFrom(const Json& json) {
    const SectionReader r(json, SettingsPreferencesService::kInventory);
    InventorySettings s;
    s.lowStockThreshold = r.integer("lowStockThreshold");
    s.criticalStockThreshold = r.integer("criticalStockThreshold");
    s.allowNegativeStock = r.boolean("allowNegativeStock");
    s.autoSku = r.boolean("autoSku");
    s.requireBarcode = r.boolean("requireBarcode");
    s.defaultUnitId = r.lenientInteger("defaultUnitId");
    s.enableStockAlerts = r.boolean("enableStockAlerts");
    return s;
}

SecuritySettings securityFrom(const Json& json) {
    const SectionReader r(json, SettingsPreferencesService::kSecurity);
    SecuritySettings s;
    s.currentUser = r.text("currentUser");
    s.role = r.text("role");
    s.rememberLogin = r.boolean("rememberLogin");
    s.sessionTimeoutMinutes = r.integer("sessionTimeoutMinutes");
    return s;
}

BackupSettings backupFrom(const Json& json) {
    const SectionReader r(json, SettingsPreferencesService::kBackup);
    BackupSettings s;
    s.automaticBackup = r.boolean("automaticBackup");
    s.backupFolder = r.text("backupFolder");
    s.databaseSizeMb = r.number("databaseSizeMb");
    s.lastBackup = r.dateTime("lastBackup");
    s.storageUsagePercent = r.number("storageUsagePercent");
    s.frequency = BackupFrequencies::fromName(r.optionalText("frequency"));
    s.backupTime = r.optionalText("backupTime").value_or(QStringLiteral("20:00"));
    s.retentionPolicy = BackupRetentionPolicies::fromName(r.optionalText("retentionPolicy"));
    s.compressionEnabled = r.optionalBoolean("compressionEnabled").value_or(false);
    s.backupCount = r.optionalInteger("backupCount").value_or(0);
    return s;
}

NotificationSettings notificationsFrom(const Json& json) {
    const SectionReader r(json, SettingsPreferencesService::kNotifications);
    NotificationSettings s;
    s.desktopNotifications = r.boolean("desktopNotifications");
    s.lowStockAlerts = r.boolean("lowStockAlerts");
    s.backupReminder = r.boolean("backupReminder");
    s.soundEnabled = r.boolean("soundEnabled");
    return s;
}

GeneralSettings generalOver(const Json& json, const GeneralSettings& general) {
    const SectionReader r(json, SettingsPreferencesService::kGeneralExtra);
    return general.copyWith({.businessType = r.optionalText("businessType"),
                             .timezone = r.optionalText("timezone"),
                             .language = r.optionalText("language"),
                             .dateFormat = r.optionalText("dateFormat"),
                             .timeFormat = r.optionalText("timeFormat")});
}

AppearanceSettings appearanceOver(const Json& json, const AppearanceSettings& appearance) {
    const SectionReader r(json, SettingsPreferencesService::kAppearanceExtra);
    return appearance.copyWith({.compactDensity = r.optionalBoolean("compactDensity"),
                                .animationsEnabled = r.optionalBoolean("animationsEnabled"),
                                .largeText = r.optionalBoolean("largeText")});
}

// The sections a backup carries; the cached organisation and the business sync markers
// belong to this computer's account.
constexpr const char* kCarriedSections[] = {
    SettingsPreferencesService::kGeneralExtra,  SettingsPreferencesService::kStoreInfo,
    SettingsPreferencesService::kReceipt,       SettingsPreferencesService::kInventory,
    SettingsPreferencesService::kSecurity,      SettingsPreferencesService::kBackup,
    SettingsPreferencesService::kNotifications, SettingsPreferencesService::kAppearanceExtra,
};

}  // namespace

SettingsPreferencesService::SettingsPreferencesService() : store_(PreferenceStore::instance()) {}

SettingsPreferencesService::SettingsPreferencesService(PreferenceStore& store) : store_(store) {}

std::optional<Json> SettingsPreferencesService::readObject(const char* key) const {
    const QString name = QString::fromLatin1(key);
    if (!store_.contains(name)) return std::nullopt;
    const auto text = store_.getString(name);
    if (!text) throw SettingsFormatError(std::string(key) + ": the stored value is not a text");
    Json json = Json::parse(text->toStdString(), nullptr, false);
    if (!json.is_object()) throw SettingsFormatError(std::string(key) + ": the stored text is not a JSON object");
    return json;
}

void SettingsPreferencesService::writeText(const char* key, const Json& json) {
    if (!store_.setString(QString::fromLatin1(key), QString::fromStdString(json.dump())))
        throw std::runtime_error(std::string("Could not write the preference \"") + key + "\"");
}

void SettingsPreferencesService::saveGeneralExtra(const GeneralSettings& s) { writeText(kGeneralExtra, generalJson(s)); }
void SettingsPreferencesService::saveStoreInfo(const StoreInfoSettings& s) { writeText(kStoreInfo, storeInfoJson(s)); }
void SettingsPreferencesService::saveReceipt(const ReceiptSettings& s) { writeText(kReceipt, receiptJson(s)); }
void SettingsPreferencesService::saveInventory(const InventorySettings& s) { writeText(kInventory, inventoryJson(s)); }
void SettingsPreferencesService::saveSecurity(const SecuritySettings& s) { writeText(kSecurity, securityJson(s)); }
void SettingsPreferencesService::saveBackup(const BackupSettings& s) { writeText(kBackup, backupJson(s)); }
void SettingsPreferencesService::saveNotifications(const NotificationSettings& s) {
    writeText(kNotifications, notificationsJson(s));
}
void SettingsPreferencesService::saveAppearanceExtra(const AppearanceSettings& s) {
    writeText(kAppearanceExtra, appearanceJson(s));
}

std::optional<StoreInfoSettings> SettingsPreferencesService::loadStoreInfo() const {
    const auto json = readObject(kStoreInfo);
    if (!json) return std::nullopt;
    return storeInfoFrom(*json);
}

std::optional<ReceiptSettings> SettingsPreferencesService::loadReceipt() const {
    const auto json = readObject(kReceipt);
    if (!json) return std::nullopt;
    return receiptFrom(*json);
}

std::optional<InventorySettings> SettingsPreferencesService::loadInventory() const {
    const auto json = readObject(kInventory);
    if (!json) return std::nullopt;
    return inventoryFrom(*json);
}

std::optional<SecuritySettings> SettingsPreferencesService::loadSecurity() const {
    const auto json = readObject(kSecurity);
    if (!json) return std::nullopt;
    return securityFrom(*json);
}

std::optional<BackupSettings> SettingsPreferencesService::loadBackup() const {
    const auto json = readObject(kBackup);
    if (!json) return std::nullopt;
    return backupFrom(*json);
}

std::optional<NotificationSettings> SettingsPreferencesService::loadNotifications() const {
    const auto json = readObject(kNotifications);
    if (!json) return std::nullopt;
    return notificationsFrom(*json);
}

StoreInfoSettings SettingsPreferencesService::loadOrSeedStoreInfo() {
    if (auto stored = loadStoreInfo()) return *stored;
    StoreInfoSettings seeded;
    saveStoreInfo(seeded);
    return seeded;
}

ReceiptSettings SettingsPreferencesService::loadOrSeedReceipt() {
    if (auto stored = loadReceipt()) return *stored;
    ReceiptSettings seeded;
    saveReceipt(seeded);
    return seeded;
}

InventorySettings SettingsPreferencesService::loadOrSeedInventory() {
    if (auto stored = loadInventory()) return *stored;
    InventorySettings seeded;
    saveInventory(seeded);
    return seeded;
}

SecuritySettings SettingsPreferencesService::loadOrSeedSecurity() {
    if (auto stored = loadSecurity()) return *stored;
    SecuritySettings seeded;
    saveSecurity(seeded);
    return seeded;
}

BackupSettings SettingsPreferencesService::loadOrSeedBackup(const BackupSettings& fallback) {
    if (auto stored = loadBackup()) return *stored;
    saveBackup(fallback);
    return fallback;
}

NotificationSettings SettingsPreferencesService::loadOrSeedNotifications() {
    if (auto stored = loadNotifications()) return *stored;
    NotificationSettings seeded;
    saveNotifications(seeded);
    return seeded;
}

GeneralSettings SettingsPreferencesService::applyOrSeedGeneralExtra(const GeneralSettings& general) {
    const auto json = readObject(kGeneralExtra);
    if (!json) {
        const GeneralSettings defaults;
        GeneralSettings seeded = general.copyWith({.businessType = defaults.businessType,
                                                   .timezone = defaults.timezone,
                                                   .language = defaults.language,
                                                   .dateFormat = defaults.dateFormat,
                                                   .timeFormat = defaults.timeFormat});
        saveGeneralExtra(seeded);
        return seeded;
    }
    return generalOver(*json, general);
}

AppearanceSettings SettingsPreferencesService::applyOrSeedAppearanceExtra(const AppearanceSettings& appearance) {
    const auto json = readObject(kAppearanceExtra);
    if (!json) {
        const AppearanceSettings defaults;
        AppearanceSettings seeded = appearance.copyWith({.compactDensity = defaults.compactDensity,
                                                         .animationsEnabled = defaults.animationsEnabled,
                                                         .largeText = defaults.largeText});
        saveAppearanceExtra(seeded);
        return seeded;
    }
    return appearanceOver(*json, appearance);
}

QList<std::pair<QString, QString>> SettingsPreferencesService::settingsTexts() const {
    QList<std::pair<QString, QString>> texts;
    for (const char* key : kCarriedSections)
        if (const auto text = store_.getString(QString::fromLatin1(key))) texts.append({QString::fromLatin1(key), *text});
    return texts;
}

QStringList SettingsPreferencesService::applySettingsTexts(const QList<std::pair<QString, QString>>& texts) {
    QStringList written;
    for (const auto& [name, text] : texts) {
        const std::string key = name.toStdString();
        const Json json = Json::parse(text.toStdString(), nullptr, false);
        if (!json.is_object()) continue;
        try {
            // Each text is read as its section and written as this service writes it.
            if (key == kGeneralExtra) saveGeneralExtra(generalOver(json, GeneralSettings{}));
            else if (key == kStoreInfo) saveStoreInfo(storeInfoFrom(json));
            else if (key == kReceipt) saveReceipt(receiptFrom(json));
            else if (key == kInventory) saveInventory(inventoryFrom(json));
            else if (key == kSecurity) saveSecurity(securityFrom(json));
            else if (key == kBackup) saveBackup(backupFrom(json));
            else if (key == kNotifications) saveNotifications(notificationsFrom(json));
            else if (key == kAppearanceExtra) saveAppearanceExtra(appearanceOver(json, AppearanceSettings{}));
            else continue;
        } catch (const SettingsFormatError&) {
            continue;
        }
        written << name;
    }
    return written;
}

void SettingsPreferencesService::saveActiveOrganization(const Json& store, const Json& user) {
    writeText(kActiveOrganization, Json{{"user", user}, {"store", store}});
}

std::optional<ActiveOrganization> SettingsPreferencesService::loadActiveOrganization() {
    const QString key = QString::fromLatin1(kActiveOrganization);
    if (!store_.contains(key)) return std::nullopt;
    const auto text = store_.getString(key);
    const Json json = text ? Json::parse(text->toStdString(), nullptr, false) : Json();
    if (!json.is_object() || !json.contains("user") || !json.at("user").is_object() || !json.contains("store") ||
        !json.at("store").is_object()) {
        store_.remove(key);
        return std::nullopt;
    }
    return ActiveOrganization{json.at("store"), json.at("user")};
}

void SettingsPreferencesService::clearActiveOrganization() {
    if (!store_.remove(QString::fromLatin1(kActiveOrganization)))
        throw std::runtime_error("Could not write the preference \"active_organization\"");
}

void SettingsPreferencesService::setBusinessLocalUpdatedAt(UtcInstant instant) {
    if (!store_.setString(QString::fromLatin1(kBusinessLocalUpdatedAt), UtcInstants::format(instant)))
        throw std::runtime_error("Could not write the preference \"settings_business_local_updated_at\"");
}

std::optional<UtcInstant> SettingsPreferencesService::getBusinessLocalUpdatedAt() const {
    const auto text = store_.getString(QString::fromLatin1(kBusinessLocalUpdatedAt));
    if (!text) return std::nullopt;
    return UtcInstants::parse(*text);
}

void SettingsPreferencesService::setBusinessSyncDirty(bool dirty) {
    if (!store_.setBool(QString::fromLatin1(kBusinessSyncDirty), dirty))
        throw std::runtime_error("Could not write the preference \"settings_business_sync_dirty\"");
}

void SettingsPreferencesService::clearBusinessSyncState() {
    const bool removed = store_.remove(QString::fromLatin1(kBusinessSyncDirty)) &&
                         store_.remove(QString::fromLatin1(kBusinessLocalUpdatedAt));
    if (!removed) throw std::runtime_error("Could not write the business sync preferences");
}
