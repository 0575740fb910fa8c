#include "features/settings/data/services/settings_preferences_service.h"

#include "core/storage/preference_store.h"

#include <QDate>

#include <limits>
#include <type_traits>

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

// Writing and reading one setting by its storage (SettingStorage in settings_model.h).
namespace Storage = SettingStorage;

void encode(Json&, const char*, const auto&, Storage::notStored) {}
void encode(Json& json, const char* key, const QString& value, Storage::text) { json[key] = str(value); }
void encode(Json& json, const char* key, const QString& value, Storage::textOrDefault) { json[key] = str(value); }
void encode(Json& json, const char* key, const std::optional<QString>& value, Storage::textOrNull) {
    json[key] = value ? Json(str(*value)) : Json(nullptr);
}
void encode(Json& json, const char* key, bool value, Storage::boolean) { json[key] = value; }
void encode(Json& json, const char* key, bool value, Storage::booleanOrDefault) { json[key] = value; }
void encode(Json& json, const char* key, int value, Storage::integer) { json[key] = value; }
void encode(Json& json, const char* key, int value, Storage::integerOrDefault) { json[key] = value; }
void encode(Json& json, const char* key, const std::optional<int>& value, Storage::integerOrNone) {
    json[key] = value ? Json(*value) : Json(nullptr);
}
void encode(Json& json, const char* key, double value, Storage::number) { json[key] = value; }
void encode(Json& json, const char* key, const QDateTime& value, Storage::localDateTime) {
    json[key] = localIso(value);
}
void encode(Json& json, const char* key, BackupFrequency value, Storage::frequencyName) {
    json[key] = str(BackupFrequencies::name(value));
}
void encode(Json& json, const char* key, BackupRetentionPolicy value, Storage::policyName) {
    json[key] = str(BackupRetentionPolicies::name(value));
}

// `fallback` is the section's default for the field.
template <typename T>
void decode(const SectionReader&, const char*, T&, const T&, Storage::notStored) {}
void decode(const SectionReader& r, const char* key, QString& value, const QString&, Storage::text) {
    value = r.text(key);
}
void decode(const SectionReader& r, const char* key, QString& value, const QString& fallback, Storage::textOrDefault) {
    value = r.optionalText(key).value_or(fallback);
}
void decode(const SectionReader& r, const char* key, std::optional<QString>& value, const std::optional<QString>&,
            Storage::textOrNull) {
    value = r.optionalText(key);
}
void decode(const SectionReader& r, const char* key, bool& value, const bool&, Storage::boolean) {
    value = r.boolean(key);
}
void decode(const SectionReader& r, const char* key, bool& value, const bool& fallback, Storage::booleanOrDefault) {
    value = r.optionalBoolean(key).value_or(fallback);
}
void decode(const SectionReader& r, const char* key, int& value, const int&, Storage::integer) {
    value = r.integer(key);
}
void decode(const SectionReader& r, const char* key, int& value, const int& fallback, Storage::integerOrDefault) {
    value = r.optionalInteger(key).value_or(fallback);
}
void decode(const SectionReader& r, const char* key, std::optional<int>& value, const std::optional<int>&,
            Storage::integerOrNone) {
    value = r.lenientInteger(key);
}
void decode(const SectionReader& r, const char* key, double& value, const double&, Storage::number) {
    value = r.number(key);
}
void decode(const SectionReader& r, const char* key, QDateTime& value, const QDateTime&, Storage::localDateTime) {
    value = r.dateTime(key);
}
void decode(const SectionReader& r, const char* key, BackupFrequency& value, const BackupFrequency&,
            Storage::frequencyName) {
    value = BackupFrequencies::fromName(r.optionalText(key));
}
void decode(const SectionReader& r, const char* key, BackupRetentionPolicy& value, const BackupRetentionPolicy&,
            Storage::policyName) {
    value = BackupRetentionPolicies::fromName(r.optionalText(key));
}

template <typename Storage>
constexpr bool isStored(Storage) {
    return !std::is_same_v<Storage, SettingStorage::notStored>;
}

// The stored settings of a section as one object, in the rows' order.
template <typename Section>
Json sectionJson(const Section& section) {
    Json json = Json::object();
    Section::forEachSetting(
        [&](const char* key, auto member, auto storage) { encode(json, key, section.*member, storage); });
    return json;
}

// Every stored setting of a section, read by its storage over the section's defaults.
template <typename Section>
Section readSection(const Json& json, const char* key) {
    const SectionReader r(json, key);
    const Section defaults;
    Section section;
    Section::forEachSetting([&](const char* name, auto member, auto storage) {
        decode(r, name, section.*member, defaults.*member, storage);
    });
    return section;
}

// A section whose stored settings lie over the given one: each present key replaces its
// field (read strictly), a missing key leaves it.
template <typename Section>
Section overlaySection(const Json& json, const char* key, Section section) {
    const SectionReader r(json, key);
    const Section defaults;
    Section::forEachSetting([&](const char* name, auto member, auto storage) {
        if (isStored(storage) && r.present(name)) decode(r, name, section.*member, defaults.*member, storage);
    });
    return section;
}

// The given section with its stored settings at their defaults.
template <typename Section>
Section withStoredDefaults(Section section) {
    const Section defaults;
    Section::forEachSetting([&](const char*, auto member, auto storage) {
        if (isStored(storage)) section.*member = defaults.*member;
    });
    return section;
}

// The sections a backup carries; the cached organisation and the business sync markers
// belong to this computer's account.
constexpr const char* kCarriedSections[] = {
    SettingsPreferencesService::kGeneralExtra,  SettingsPreferencesService::kStoreInfo,
    SettingsPreferencesService::kReceipt,       SettingsPreferencesService::kInventory,
    SettingsPreferencesService::kSecurity,      SettingsPreferencesService::kBackup,
    SettingsPreferencesService::kNotifications, SettingsPreferencesService::kAppearanceExtra,
    SettingsPreferencesService::kCurrencyExtra,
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

void SettingsPreferencesService::saveGeneralExtra(const GeneralSettings& s) {
    writeText(kGeneralExtra, sectionJson(s));
}
void SettingsPreferencesService::saveStoreInfo(const StoreInfoSettings& s) { writeText(kStoreInfo, sectionJson(s)); }
void SettingsPreferencesService::saveReceipt(const ReceiptSettings& s) { writeText(kReceipt, sectionJson(s)); }
void SettingsPreferencesService::saveInventory(const InventorySettings& s) { writeText(kInventory, sectionJson(s)); }
void SettingsPreferencesService::saveSecurity(const SecuritySettings& s) { writeText(kSecurity, sectionJson(s)); }
void SettingsPreferencesService::saveBackup(const BackupSettings& s) { writeText(kBackup, sectionJson(s)); }
void SettingsPreferencesService::saveNotifications(const NotificationSettings& s) {
    writeText(kNotifications, sectionJson(s));
}
void SettingsPreferencesService::saveAppearanceExtra(const AppearanceSettings& s) {
    writeText(kAppearanceExtra, sectionJson(s));
}
void SettingsPreferencesService::saveCurrencyExtra(const CurrencyTaxSettings& s) {
    writeText(kCurrencyExtra, sectionJson(s));
}

template <typename Section>
std::optional<Section> SettingsPreferencesService::loadSection(const char* key) const {
    const auto json = readObject(key);
    if (!json) return std::nullopt;
    return readSection<Section>(*json, key);
}

template <typename Section>
Section SettingsPreferencesService::loadOrSeedSection(const char* key, const Section& seed) {
    if (auto stored = loadSection<Section>(key)) return *stored;
    writeText(key, sectionJson(seed));
    return seed;
}

template <typename Section>
Section SettingsPreferencesService::applyOrSeedSection(const char* key, const Section& section) {
    const auto json = readObject(key);
    if (json) return overlaySection(*json, key, section);
    const Section seeded = withStoredDefaults(section);
    writeText(key, sectionJson(seeded));
    return seeded;
}

std::optional<StoreInfoSettings> SettingsPreferencesService::loadStoreInfo() const {
    return loadSection<StoreInfoSettings>(kStoreInfo);
}
std::optional<ReceiptSettings> SettingsPreferencesService::loadReceipt() const {
    return loadSection<ReceiptSettings>(kReceipt);
}
std::optional<InventorySettings> SettingsPreferencesService::loadInventory() const {
    return loadSection<InventorySettings>(kInventory);
}
std::optional<SecuritySettings> SettingsPreferencesService::loadSecurity() const {
    return loadSection<SecuritySettings>(kSecurity);
}
std::optional<BackupSettings> SettingsPreferencesService::loadBackup() const {
    return loadSection<BackupSettings>(kBackup);
}
std::optional<NotificationSettings> SettingsPreferencesService::loadNotifications() const {
    return loadSection<NotificationSettings>(kNotifications);
}

StoreInfoSettings SettingsPreferencesService::loadOrSeedStoreInfo() {
    return loadOrSeedSection(kStoreInfo, StoreInfoSettings{});
}
ReceiptSettings SettingsPreferencesService::loadOrSeedReceipt() {
    return loadOrSeedSection(kReceipt, ReceiptSettings{});
}
InventorySettings SettingsPreferencesService::loadOrSeedInventory() {
    return loadOrSeedSection(kInventory, InventorySettings{});
}
SecuritySettings SettingsPreferencesService::loadOrSeedSecurity() {
    return loadOrSeedSection(kSecurity, SecuritySettings{});
}
BackupSettings SettingsPreferencesService::loadOrSeedBackup(const BackupSettings& fallback) {
    return loadOrSeedSection(kBackup, fallback);
}
NotificationSettings SettingsPreferencesService::loadOrSeedNotifications() {
    return loadOrSeedSection(kNotifications, NotificationSettings{});
}

GeneralSettings SettingsPreferencesService::applyOrSeedGeneralExtra(const GeneralSettings& general) {
    return applyOrSeedSection(kGeneralExtra, general);
}

AppearanceSettings SettingsPreferencesService::applyOrSeedAppearanceExtra(const AppearanceSettings& appearance) {
    return applyOrSeedSection(kAppearanceExtra, appearance);
}

CurrencyTaxSettings SettingsPreferencesService::applyOrSeedCurrencyExtra(const CurrencyTaxSettings& currencyTax) {
    return applyOrSeedSection(kCurrencyExtra, currencyTax);
}

QList<std::pair<QString, QString>> SettingsPreferencesService::settingsTexts() const {
    QList<std::pair<QString, QString>> texts;
    for (const char* key : kCarriedSections)
        if (const auto text = store_.getString(QString::fromLatin1(key)))
            texts.append({QString::fromLatin1(key), *text});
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
            if (key == kGeneralExtra)
                saveGeneralExtra(overlaySection(json, kGeneralExtra, GeneralSettings{}));
            else if (key == kStoreInfo)
                saveStoreInfo(readSection<StoreInfoSettings>(json, kStoreInfo));
            else if (key == kReceipt)
                saveReceipt(readSection<ReceiptSettings>(json, kReceipt));
            else if (key == kInventory)
                saveInventory(readSection<InventorySettings>(json, kInventory));
            else if (key == kSecurity)
                saveSecurity(readSection<SecuritySettings>(json, kSecurity));
            else if (key == kBackup)
                saveBackup(readSection<BackupSettings>(json, kBackup));
            else if (key == kNotifications)
                saveNotifications(readSection<NotificationSettings>(json, kNotifications));
            else if (key == kAppearanceExtra)
                saveAppearanceExtra(overlaySection(json, kAppearanceExtra, AppearanceSettings{}));
            else if (key == kCurrencyExtra)
                saveCurrencyExtra(overlaySection(json, kCurrencyExtra, CurrencyTaxSettings{}));
            else
                continue;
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
