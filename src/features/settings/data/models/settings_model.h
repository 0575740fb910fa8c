#pragma once

#include "core/storage/theme_preference_service.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The field tables are aligned by hand.
// clang-format off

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

// The shop's settings, which every till of a shop shares, live in the business row (the
// "settings" table, SettingsBusinessData): the store's name, contact details and receipt
// texts, the currency, decimals and tax, the tax invoice's and e-receipt's seller. The rest
// are this till's own (its printer and paper, drawer, language, dates, appearance, stock
// thresholds and scales, security, backups, notifications) and live in its preferences. The
// preferences still hold a copy of the shop's fields below them: a file made before the row
// held them takes them from there once, and a backup carries them as it always did.
//
// Each section is a plain value; a change is a copy: section.copyWith({.field = value}).
// Given values are taken as they are.
//
// The settings, one row each, by section: FIELD(type, name, default, storage) for a field
// that copyWith changes, UNCHANGED(...) for one it carries over. The stored key is the field's
// name; storage says how the preference service keeps it (SettingStorage). The sections'
// fields, their changes, copyWith and equality, and the preference service's reading and
// writing all follow these rows, so a new setting is one new row.

// storeName lives in the business row; an empty timezone is the computer's own.
#define AMBREL_GENERAL_SETTINGS(FIELD, UNCHANGED)                          \
    FIELD(QString, storeName, QStringLiteral("My Store"), notStored)  \
    FIELD(QString, businessType, QString(), text)                     \
    FIELD(QString, timezone, QString(), text)                         \
    FIELD(QString, language, QStringLiteral("English"), text)         \
    FIELD(QString, dateFormat, QStringLiteral("DD/MM/YYYY"), text)    \
    FIELD(QString, timeFormat, QStringLiteral("24-hour"), text)

// phone to taxNumber: the shop's (the business row).
#define AMBREL_STORE_INFO_SETTINGS(FIELD, UNCHANGED)                       \
    UNCHANGED(std::optional<QString>, logoPath, std::nullopt, textOrNull)  \
    FIELD(QString, phone, QString(), text)                            \
    FIELD(QString, email, QString(), text)                            \
    FIELD(QString, address, QString(), text)                          \
    FIELD(QString, website, QString(), text)                          \
    FIELD(QString, taxNumber, QString(), text)

// The shop's, all of them (the business row). The seller's names and VAT number go into
// the invoice's QR code as they are saved.
#define AMBREL_CURRENCY_TAX_SETTINGS(FIELD, UNCHANGED)                     \
    FIELD(QString, currency, QStringLiteral("EGP"), notStored)        \
    FIELD(QString, currencySymbol, QStringLiteral("E£"), notStored)   \
    FIELD(int, decimalPrecision, 2, integerOrDefault)                 \
    FIELD(double, taxPercent, 14.0, notStored)                        \
    FIELD(bool, taxEnabled, false, notStored)                         \
    FIELD(bool, pricesIncludeTax, false, notStored)                   \
    FIELD(bool, issueTaxInvoices, false, booleanOrDefault)            \
    FIELD(QString, sellerNameArabic, QString(), textOrDefault)        \
    FIELD(QString, sellerNameEnglish, QString(), textOrDefault)       \
    FIELD(QString, vatNumber, QString(), textOrDefault)               \
    FIELD(QString, sellerAddress, QString(), textOrDefault)           \
    FIELD(QString, etaRin, QString(), textOrDefault)                  \
    FIELD(QString, etaBranchCode, QString(), textOrDefault)

// printer: "system" (the print dialog), "network" (ESC/POS over raw TCP at host and port)
// or "device" (ESC/POS into the device file), the ESC/POS head's width in dots; a cash
// drawer hangs on an ESC/POS printer. header and footer are the shop's (the business row),
// the rest this till's.
#define AMBREL_RECEIPT_SETTINGS(FIELD, UNCHANGED)                          \
    FIELD(int, widthMm, 80, integer)                                  \
    FIELD(QString, header, QString(), text)                           \
    FIELD(QString, footer, QString(), text)                           \
    FIELD(bool, showLogo, true, boolean)                              \
    FIELD(bool, showTax, true, boolean)                               \
    FIELD(bool, showCashier, true, boolean)                           \
    FIELD(bool, printAutomatically, false, booleanOrDefault)          \
    FIELD(QString, printer, QStringLiteral("system"), textOrDefault)  \
    FIELD(QString, printerHost, QString(), textOrDefault)             \
    FIELD(int, printerPort, 9100, integerOrDefault)                   \
    FIELD(QString, printerDevice, QStringLiteral("/dev/usb/lp0"), textOrDefault) \
    FIELD(int, printerWidthDots, 576, integerOrDefault)               \
    FIELD(bool, cashDrawer, false, booleanOrDefault)

// copyWith's clearDefaultUnitId wins over a given defaultUnitId.
#define AMBREL_INVENTORY_SETTINGS(FIELD, UNCHANGED)                        \
    FIELD(int, lowStockThreshold, 10, integer)                        \
    FIELD(int, criticalStockThreshold, 3, integer)                    \
    FIELD(bool, allowNegativeStock, false, boolean)                   \
    FIELD(bool, autoSku, true, boolean)                               \
    FIELD(bool, requireBarcode, false, boolean)                       \
    FIELD(std::optional<int>, defaultUnitId, std::nullopt, integerOrNone) \
    FIELD(bool, enableStockAlerts, true, boolean)                     \
    FIELD(QString, scalePatterns, QString(), textOrDefault)

#define AMBREL_SECURITY_SETTINGS(FIELD, UNCHANGED)                         \
    UNCHANGED(QString, currentUser, QString(), text)                       \
    UNCHANGED(QString, role, QStringLiteral("Administrator"), text)        \
    FIELD(bool, rememberLogin, true, boolean)                         \
    FIELD(int, sessionTimeoutMinutes, 30, integer)                    \
    FIELD(bool, saleNeedsOpenShift, false, booleanOrDefault)          \
    FIELD(bool, blindCount, false, booleanOrDefault)

// backupFolder empty: the backup engine's default folder. lastBackup is local time;
// DefaultSettings::backup() sets it.
#define AMBREL_BACKUP_SETTINGS(FIELD, UNCHANGED)                                                       \
    FIELD(bool, automaticBackup, false, boolean)                                                  \
    FIELD(QString, backupFolder, QString(), text)                                                 \
    FIELD(double, databaseSizeMb, 0.0, number)                                                    \
    FIELD(QDateTime, lastBackup, QDateTime(), localDateTime)                                      \
    FIELD(double, storageUsagePercent, 0.0, number)                                               \
    FIELD(BackupFrequency, frequency, BackupFrequency::daily, frequencyName)                      \
    FIELD(QString, backupTime, QStringLiteral("20:00"), textOrDefault)                            \
    FIELD(BackupRetentionPolicy, retentionPolicy, BackupRetentionPolicy::keepLast10, policyName)  \
    FIELD(bool, compressionEnabled, false, booleanOrDefault)                                      \
    FIELD(int, backupCount, 0, integerOrDefault)

#define AMBREL_NOTIFICATION_SETTINGS(FIELD, UNCHANGED)                     \
    FIELD(bool, desktopNotifications, true, boolean)                  \
    FIELD(bool, lowStockAlerts, true, boolean)                        \
    FIELD(bool, backupReminder, true, boolean)                        \
    FIELD(bool, soundEnabled, true, boolean)

// themeMode is kept by the theme's own preference.
#define AMBREL_APPEARANCE_SETTINGS(FIELD, UNCHANGED)                              \
    FIELD(bool, compactDensity, false, boolean)                              \
    FIELD(bool, animationsEnabled, true, boolean)                            \
    FIELD(bool, largeText, false, boolean)                                   \
    FIELD(ThemeModeOption, themeMode, ThemeModeOption::system, notStored)

// How the preference service keeps one setting in its section's JSON object.
namespace SettingStorage {
struct notStored {};
struct text {};           // a text, required
struct textOrNull {};     // a text or null
struct boolean {};        // required
struct integer {};        // a whole number, required
struct number {};         // required
struct integerOrNone {};  // a whole number or null; anything else reads as none
struct localDateTime {};  // "2026-05-01T20:00:00.000" written; read as that, an instant or a date
struct textOrDefault {};  // missing reads as the default
struct booleanOrDefault {};
struct integerOrDefault {};
struct frequencyName {};  // the value's name; anything else reads as daily
struct policyName {};     // the value's name; anything else reads as keepLast10
}  // namespace SettingStorage

#define AMBREL_SETTING_MEMBER(type, name, value, storage) type name = value;
#define AMBREL_SETTING_CHANGE(type, name, value, storage) std::optional<type> name{};
#define AMBREL_SETTING_NONE(type, name, value, storage)
#define AMBREL_SETTING_VISIT(type, name, value, storage) visit(#name, &Self::name, SettingStorage::storage{});

// The body every section shares: its fields, the changes copyWith takes, equality, and a
// walk over the rows for the preference service: visit(key, member pointer, storage).
#define AMBREL_SETTINGS_SECTION(Section, ROWS, ...)                                   \
    ROWS(AMBREL_SETTING_MEMBER, AMBREL_SETTING_MEMBER)                                 \
    struct Changes {                                                                   \
        ROWS(AMBREL_SETTING_CHANGE, AMBREL_SETTING_NONE)                               \
        __VA_ARGS__                                                                    \
    };                                                                                 \
    Section copyWith(const Changes& changes) const;                                    \
    bool operator==(const Section&) const = default;                                   \
    template <typename Visit>                                                          \
    static void forEachSetting(Visit&& visit) {                                        \
        using Self = Section;                                                          \
        ROWS(AMBREL_SETTING_VISIT, AMBREL_SETTING_VISIT)                               \
    }

struct GeneralSettings {
    AMBREL_SETTINGS_SECTION(GeneralSettings, AMBREL_GENERAL_SETTINGS)
};

// The logo is always carried over.
struct StoreInfoSettings {
    AMBREL_SETTINGS_SECTION(StoreInfoSettings, AMBREL_STORE_INFO_SETTINGS)
};

struct CurrencyTaxSettings {
    AMBREL_SETTINGS_SECTION(CurrencyTaxSettings, AMBREL_CURRENCY_TAX_SETTINGS)
};

struct ReceiptSettings {
    AMBREL_SETTINGS_SECTION(ReceiptSettings, AMBREL_RECEIPT_SETTINGS)
};

struct InventorySettings {
    AMBREL_SETTINGS_SECTION(InventorySettings, AMBREL_INVENTORY_SETTINGS, bool clearDefaultUnitId = false;)
};

// The user and the role are always carried over.
struct SecuritySettings {
    AMBREL_SETTINGS_SECTION(SecuritySettings, AMBREL_SECURITY_SETTINGS)
};

struct BackupSettings {
    AMBREL_SETTINGS_SECTION(BackupSettings, AMBREL_BACKUP_SETTINGS)
};

struct NotificationSettings {
    AMBREL_SETTINGS_SECTION(NotificationSettings, AMBREL_NOTIFICATION_SETTINGS)
};

struct AppearanceSettings {
    AMBREL_SETTINGS_SECTION(AppearanceSettings, AMBREL_APPEARANCE_SETTINGS)
};

// A constant: every model holds the same one.
struct AboutInfo {
    QString applicationName = QStringLiteral("Ambrel");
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
// clang-format on
