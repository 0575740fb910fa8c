#pragma once

#include "core/theme/theme_preference_service.h"

#include <QDateTime>
#include <QString>

#include <optional>

enum class BackupFrequency { daily, weekly, monthly };

namespace BackupFrequencies {
QString name(BackupFrequency frequency);
// Exact name match; anything else (or nothing) is daily.
BackupFrequency fromName(const std::optional<QString>& text);
QString toString(BackupFrequency frequency);  // "BackupFrequency.daily"
}  // namespace BackupFrequencies

enum class BackupRetentionPolicy { keepLast5, keepLast10, keepLast30, keepLast100, unlimited };

namespace BackupRetentionPolicies {
QString name(BackupRetentionPolicy policy);
// Exact name match; anything else (or nothing) is keepLast10.
BackupRetentionPolicy fromName(const std::optional<QString>& text);
QString toString(BackupRetentionPolicy policy);
// How many of the newest backups survive; none keeps all.
std::optional<int> keepCount(BackupRetentionPolicy policy);
}  // namespace BackupRetentionPolicies

// Each section is a plain value; a change is a copy: section.copyWith({.field = value}).
// Given values are taken as they are.

struct GeneralSettings {
    QString storeName = QStringLiteral("My Store");
    QString businessType;
    QString timezone = QStringLiteral("Africa/Cairo");
    QString language = QStringLiteral("English");
    QString dateFormat = QStringLiteral("DD/MM/YYYY");
    QString timeFormat = QStringLiteral("24-hour");

    struct Changes {
        std::optional<QString> storeName{}, businessType{}, timezone{}, language{}, dateFormat{}, timeFormat{};
    };
    GeneralSettings copyWith(const Changes& changes) const;
    bool operator==(const GeneralSettings&) const = default;
};

struct StoreInfoSettings {
    std::optional<QString> logoPath;
    QString phone, email, address, website, taxNumber;

    // The logo is always carried over.
    struct Changes {
        std::optional<QString> phone{}, email{}, address{}, website{}, taxNumber{};
    };
    StoreInfoSettings copyWith(const Changes& changes) const;
    bool operator==(const StoreInfoSettings&) const = default;
};

struct CurrencyTaxSettings {
    QString currency = QStringLiteral("EGP");
    QString currencySymbol = QStringLiteral("E£");
    int decimalPrecision = 2;  // held in memory only
    double taxPercent = 14.0;
    bool taxEnabled = false;
    bool pricesIncludeTax = false;

    struct Changes {
        std::optional<QString> currency{}, currencySymbol{};
        std::optional<int> decimalPrecision{};
        std::optional<double> taxPercent{};
        std::optional<bool> taxEnabled{}, pricesIncludeTax{};
    };
    CurrencyTaxSettings copyWith(const Changes& changes) const;
    bool operator==(const CurrencyTaxSettings&) const = default;
};

struct ReceiptSettings {
    int widthMm = 80;
    QString header, footer;
    bool showLogo = true, showTax = true, showCashier = true;

    struct Changes {
        std::optional<int> widthMm{};
        std::optional<QString> header{}, footer{};
        std::optional<bool> showLogo{}, showTax{}, showCashier{};
    };
    ReceiptSettings copyWith(const Changes& changes) const;
    bool operator==(const ReceiptSettings&) const = default;
};

struct InventorySettings {
    int lowStockThreshold = 10;
    int criticalStockThreshold = 3;
    bool allowNegativeStock = false;
    bool autoSku = true;
    bool requireBarcode = false;
    std::optional<int> defaultUnitId;
    bool enableStockAlerts = true;

    // clearDefaultUnitId wins over a given defaultUnitId.
    struct Changes {
        std::optional<int> lowStockThreshold{}, criticalStockThreshold{};
        std::optional<bool> allowNegativeStock{}, autoSku{}, requireBarcode{};
        std::optional<int> defaultUnitId{};
        std::optional<bool> enableStockAlerts{};
        bool clearDefaultUnitId = false;
    };
    InventorySettings copyWith(const Changes& changes) const;
    bool operator==(const InventorySettings&) const = default;
};

struct SecuritySettings {
    QString currentUser;
    QString role = QStringLiteral("Administrator");
    bool rememberLogin = true;
    int sessionTimeoutMinutes = 30;

    // The user and the role are always carried over.
    struct Changes {
        std::optional<bool> rememberLogin{};
        std::optional<int> sessionTimeoutMinutes{};
    };
    SecuritySettings copyWith(const Changes& changes) const;
    bool operator==(const SecuritySettings&) const = default;
};

struct BackupSettings {
    bool automaticBackup = false;
    QString backupFolder;  // empty: the backup engine's default folder
    double databaseSizeMb = 0.0;
    QDateTime lastBackup;  // local time; DefaultSettings::backup() sets it
    double storageUsagePercent = 0.0;
    BackupFrequency frequency = BackupFrequency::daily;
    QString backupTime = QStringLiteral("20:00");
    BackupRetentionPolicy retentionPolicy = BackupRetentionPolicy::keepLast10;
    bool compressionEnabled = false;
    int backupCount = 0;

    struct Changes {
        std::optional<bool> automaticBackup{};
        std::optional<QString> backupFolder{};
        std::optional<double> databaseSizeMb{};
        std::optional<QDateTime> lastBackup{};
        std::optional<double> storageUsagePercent{};
        std::optional<BackupFrequency> frequency{};
        std::optional<QString> backupTime{};
        std::optional<BackupRetentionPolicy> retentionPolicy{};
        std::optional<bool> compressionEnabled{};
        std::optional<int> backupCount{};
    };
    BackupSettings copyWith(const Changes& changes) const;
    bool operator==(const BackupSettings&) const = default;
};

struct NotificationSettings {
    bool desktopNotifications = true, lowStockAlerts = true, backupReminder = true, soundEnabled = true;

    struct Changes {
        std::optional<bool> desktopNotifications{}, lowStockAlerts{}, backupReminder{}, soundEnabled{};
    };
    NotificationSettings copyWith(const Changes& changes) const;
    bool operator==(const NotificationSettings&) const = default;
};

struct AppearanceSettings {
    bool compactDensity = false;
    bool animationsEnabled = true;
    bool largeText = false;
    ThemeModeOption themeMode = ThemeModeOption::system;

    struct Changes {
        std::optional<bool> compactDensity{}, animationsEnabled{}, largeText{};
        std::optional<ThemeModeOption> themeMode{};
    };
    AppearanceSettings copyWith(const Changes& changes) const;
    bool operator==(const AppearanceSettings&) const = default;
};

// A constant: every model holds the same one.
struct AboutInfo {
    QString applicationName = QStringLiteral("Corvane");
    QString version = QStringLiteral("1.0.0");
    QString databaseVersion = QStringLiteral("v1");
    QString supportContact;

    bool operator==(const AboutInfo&) const = default;
};

struct SettingsModel {
    GeneralSettings general;
    StoreInfoSettings storeInfo;
    CurrencyTaxSettings currencyTax;
    ReceiptSettings receipt;
    InventorySettings inventory;
    SecuritySettings security;
    BackupSettings backup;
    NotificationSettings notifications;
    AppearanceSettings appearance;
    AboutInfo about;

    struct Changes {
        std::optional<GeneralSettings> general{};
        std::optional<StoreInfoSettings> storeInfo{};
        std::optional<CurrencyTaxSettings> currencyTax{};
        std::optional<ReceiptSettings> receipt{};
        std::optional<InventorySettings> inventory{};
        std::optional<SecuritySettings> security{};
        std::optional<BackupSettings> backup{};
        std::optional<NotificationSettings> notifications{};
        std::optional<AppearanceSettings> appearance{};
    };
    SettingsModel copyWith(const Changes& changes) const;
    bool operator==(const SettingsModel&) const = default;
};
