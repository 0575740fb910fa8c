#include "features/settings/data/models/settings_model.h"

namespace {
template <typename T>
void take(T& field, const std::optional<T>& given) {
    if (given) field = *given;
}
}  // namespace

QString BackupFrequencies::name(BackupFrequency frequency) {
    switch (frequency) {
    case BackupFrequency::daily: return QStringLiteral("daily");
    case BackupFrequency::weekly: return QStringLiteral("weekly");
    case BackupFrequency::monthly: return QStringLiteral("monthly");
    }
    return QStringLiteral("daily");
}

BackupFrequency BackupFrequencies::fromName(const std::optional<QString>& text) {
    for (auto value : {BackupFrequency::daily, BackupFrequency::weekly, BackupFrequency::monthly})
        if (text && *text == name(value)) return value;
    return BackupFrequency::daily;
}

QString BackupFrequencies::toString(BackupFrequency frequency) {
    return QStringLiteral("BackupFrequency.") + name(frequency);
}

QString BackupRetentionPolicies::name(BackupRetentionPolicy policy) {
    switch (policy) {
    case BackupRetentionPolicy::keepLast5: return QStringLiteral("keepLast5");
    case BackupRetentionPolicy::keepLast10: return QStringLiteral("keepLast10");
    case BackupRetentionPolicy::keepLast30: return QStringLiteral("keepLast30");
    case BackupRetentionPolicy::keepLast100: return QStringLiteral("keepLast100");
    case BackupRetentionPolicy::unlimited: return QStringLiteral("unlimited");
    }
    return QStringLiteral("keepLast10");
}

BackupRetentionPolicy BackupRetentionPolicies::fromName(const std::optional<QString>& text) {
    for (auto value :
         {BackupRetentionPolicy::keepLast5, BackupRetentionPolicy::keepLast10, BackupRetentionPolicy::keepLast30,
          BackupRetentionPolicy::keepLast100, BackupRetentionPolicy::unlimited})
        if (text && *text == name(value)) return value;
    return BackupRetentionPolicy::keepLast10;
}

QString BackupRetentionPolicies::toString(BackupRetentionPolicy policy) {
    return QStringLiteral("BackupRetentionPolicy.") + name(policy);
}

std::optional<int> BackupRetentionPolicies::keepCount(BackupRetentionPolicy policy) {
    switch (policy) {
    case BackupRetentionPolicy::keepLast5: return 5;
    case BackupRetentionPolicy::keepLast10: return 10;
    case BackupRetentionPolicy::keepLast30: return 30;
    case BackupRetentionPolicy::keepLast100: return 100;
    case BackupRetentionPolicy::unlimited: return std::nullopt;
    }
    return std::nullopt;
}

#define AMBREL_SETTING_TAKE(type, name, value, storage) take(copy.name, c.name);
#define AMBREL_SETTINGS_COPY_WITH(Section, ROWS)        \
    Section Section::copyWith(const Changes& c) const { \
        Section copy = *this;                           \
        ROWS(AMBREL_SETTING_TAKE, AMBREL_SETTING_NONE)  \
        return copy;                                    \
    }

AMBREL_SETTINGS_COPY_WITH(GeneralSettings, AMBREL_GENERAL_SETTINGS)
AMBREL_SETTINGS_COPY_WITH(StoreInfoSettings, AMBREL_STORE_INFO_SETTINGS)
AMBREL_SETTINGS_COPY_WITH(CurrencyTaxSettings, AMBREL_CURRENCY_TAX_SETTINGS)
AMBREL_SETTINGS_COPY_WITH(ReceiptSettings, AMBREL_RECEIPT_SETTINGS)
AMBREL_SETTINGS_COPY_WITH(SecuritySettings, AMBREL_SECURITY_SETTINGS)
AMBREL_SETTINGS_COPY_WITH(BackupSettings, AMBREL_BACKUP_SETTINGS)
AMBREL_SETTINGS_COPY_WITH(NotificationSettings, AMBREL_NOTIFICATION_SETTINGS)
AMBREL_SETTINGS_COPY_WITH(AppearanceSettings, AMBREL_APPEARANCE_SETTINGS)

InventorySettings InventorySettings::copyWith(const Changes& c) const {
    InventorySettings copy = *this;
    AMBREL_INVENTORY_SETTINGS(AMBREL_SETTING_TAKE, AMBREL_SETTING_NONE)
    if (c.clearDefaultUnitId) copy.defaultUnitId.reset();
    return copy;
}

SettingsModel SettingsModel::copyWith(const Changes& c) const {
    SettingsModel copy = *this;
    take(copy.general, c.general);
    take(copy.storeInfo, c.storeInfo);
    take(copy.currencyTax, c.currencyTax);
    take(copy.receipt, c.receipt);
    take(copy.inventory, c.inventory);
    take(copy.security, c.security);
    take(copy.backup, c.backup);
    take(copy.notifications, c.notifications);
    take(copy.appearance, c.appearance);
    copy.about = AboutInfo{};
    return copy;
}
