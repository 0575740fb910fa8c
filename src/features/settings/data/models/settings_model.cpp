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

QString BackupFrequencies::toString(BackupFrequency frequency) { return QStringLiteral("BackupFrequency.") + name(frequency); }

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
    for (auto value : {BackupRetentionPolicy::keepLast5, BackupRetentionPolicy::keepLast10, BackupRetentionPolicy::keepLast30,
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

GeneralSettings GeneralSettings::copyWith(const Changes& c) const {
    GeneralSettings copy = *this;
    take(copy.storeName, c.storeName);
    take(copy.businessType, c.businessType);
    take(copy.timezone, c.timezone);
    take(copy.language, c.language);
    take(copy.dateFormat, c.dateFormat);
    take(copy.timeFormat, c.timeFormat);
    return copy;
}

StoreInfoSettings StoreInfoSettings::copyWith(const Changes& c) const {
    StoreInfoSettings copy = *this;
    take(copy.phone, c.phone);
    take(copy.email, c.email);
    take(copy.address, c.address);
    take(copy.website, c.website);
    take(copy.taxNumber, c.taxNumber);
    return copy;
}

CurrencyTaxSettings CurrencyTaxSettings::copyWith(const Changes& c) const {
    CurrencyTaxSettings copy = *this;
    take(copy.currency, c.currency);
    take(copy.currencySymbol, c.currencySymbol);
    take(copy.decimalPrecision, c.decimalPrecision);
    take(copy.taxPercent, c.taxPercent);
    take(copy.taxEnabled, c.taxEnabled);
    take(copy.pricesIncludeTax, c.pricesIncludeTax);
    return copy;
}

ReceiptSettings ReceiptSettings::copyWith(const Changes& c) const {
    ReceiptSettings copy = *this;
    take(copy.widthMm, c.widthMm);
    take(copy.header, c.header);
    take(copy.footer, c.footer);
    take(copy.showLogo, c.showLogo);
    take(copy.showTax, c.showTax);
    take(copy.showCashier, c.showCashier);
    return copy;
}

InventorySettings InventorySettings::copyWith(const Changes& c) const {
    InventorySettings copy = *this;
    take(copy.lowStockThreshold, c.lowStockThreshold);
    take(copy.criticalStockThreshold, c.criticalStockThreshold);
    take(copy.allowNegativeStock, c.allowNegativeStock);
    take(copy.autoSku, c.autoSku);
    take(copy.requireBarcode, c.requireBarcode);
    if (c.clearDefaultUnitId)
        copy.defaultUnitId.reset();
    else if (c.defaultUnitId)
        copy.defaultUnitId = c.defaultUnitId;
    take(copy.enableStockAlerts, c.enableStockAlerts);
    return copy;
}

SecuritySettings SecuritySettings::copyWith(const Changes& c) const {
    SecuritySettings copy = *this;
    take(copy.rememberLogin, c.rememberLogin);
    take(copy.sessionTimeoutMinutes, c.sessionTimeoutMinutes);
    return copy;
}

BackupSettings BackupSettings::copyWith(const Changes& c) const {
    BackupSettings copy = *this;
    take(copy.automaticBackup, c.automaticBackup);
    take(copy.backupFolder, c.backupFolder);
    take(copy.databaseSizeMb, c.databaseSizeMb);
    take(copy.lastBackup, c.lastBackup);
    take(copy.storageUsagePercent, c.storageUsagePercent);
    take(copy.frequency, c.frequency);
    take(copy.backupTime, c.backupTime);
    take(copy.retentionPolicy, c.retentionPolicy);
    take(copy.compressionEnabled, c.compressionEnabled);
    take(copy.backupCount, c.backupCount);
    return copy;
}

NotificationSettings NotificationSettings::copyWith(const Changes& c) const {
    NotificationSettings copy = *this;
    take(copy.desktopNotifications, c.desktopNotifications);
    take(copy.lowStockAlerts, c.lowStockAlerts);
    take(copy.backupReminder, c.backupReminder);
    take(copy.soundEnabled, c.soundEnabled);
    return copy;
}

AppearanceSettings AppearanceSettings::copyWith(const Changes& c) const {
    AppearanceSettings copy = *this;
    take(copy.compactDensity, c.compactDensity);
    take(copy.animationsEnabled, c.animationsEnabled);
    take(copy.largeText, c.largeText);
    take(copy.themeMode, c.themeMode);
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
