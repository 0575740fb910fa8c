#pragma once

#include <QObject>
#include <QString>

#include "core/utils/scale_code.h"

#include <optional>
#include <vector>

// The saved settings that the rest of the application acts on. The settings feature keeps
// them current (core never reads the settings model itself); until it has loaded them the
// defaults below hold, which are the settings page's own defaults.
struct EffectiveSettingsValues {
    // Money: the symbol, or the code when the symbol is empty, with this many decimals.
    QString currencyCode = QStringLiteral("EGP");
    QString currencySymbol = QStringLiteral("E£");
    int decimalPlaces = 2;
    // VAT as the counter charges it: a price's margin is figured on the price less its VAT.
    bool taxEnabled = false;
    double taxPercent = 0;
    bool pricesIncludeTax = false;

    // Dates and times shown to the user; an empty zone is the computer's own.
    QString dateFormat = QStringLiteral("DD/MM/YYYY");
    QString timeFormat = QStringLiteral("24-hour");
    QString timeZone;

    int lowStockThreshold = 10;
    int criticalStockThreshold = 3;
    bool allowNegativeStock = false;
    bool autoSku = true;
    bool requireBarcode = false;
    std::optional<int> defaultUnitId;
    bool enableStockAlerts = true;
    // How the shop's scales lay out their labels; none: no code is read as a label.
    std::vector<ScaleCode::Pattern> scalePatterns;

    bool rememberLogin = true;
    int sessionTimeoutMinutes = 30;
    // The counter sells only while a shift is open; the close hides the expected cash
    // until the drawer is counted.
    bool saleNeedsOpenShift = false;
    bool blindCount = false;

    bool desktopNotifications = true;
    bool lowStockAlerts = true;
    bool backupReminder = true;
    bool soundEnabled = true;

    bool compactDensity = false;
    bool animationsEnabled = true;
    bool largeText = false;

    // The store as documents head it; empty texts and no logo are left out.
    QString storeAddress;
    QString storePhone;
    QString storeTaxNumber;
    std::optional<QString> logoPath;

    // The simplified tax invoice: whether receipts are issued as one, and its seller.
    bool issueTaxInvoices = false;
    QString sellerNameArabic;
    QString sellerNameEnglish;
    QString vatNumber;
    QString sellerAddress;
    // The Egyptian e-receipt's seller: its tax registration number and branch code.
    QString etaRin;
    QString etaBranchCode;

    // Where receipts print: "system" (the print dialog), "network" (raw TCP) or "device" (a
    // device file), both of them ESC/POS at the head's width in dots; a cash drawer behind it.
    QString receiptPrinter = QStringLiteral("system");
    QString printerHost;
    int printerPort = 9100;
    QString printerDevice = QStringLiteral("/dev/usb/lp0");
    int printerWidthDots = 576;
    bool cashDrawer = false;

    bool operator==(const EffectiveSettingsValues&) const = default;
};

class EffectiveSettings : public QObject {
    Q_OBJECT
public:
    static EffectiveSettings& instance();
    static const EffectiveSettingsValues& current() { return instance().values_; }
    // The money decimals, safe to read from any thread (documents are written off the
    // user-interface thread).
    static int moneyDecimals();

    // Emits changed() when anything differs.
    void set(EffectiveSettingsValues values);

Q_SIGNALS:
    void changed();
    // Only when the currency or its decimals change: money texts re-render.
    void moneyChanged();
    // Only when the date format, the clock or the zone change: date texts re-render.
    void datesChanged();

private:
    EffectiveSettingsValues values_;
};
