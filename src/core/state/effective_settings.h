#pragma once

#include <QObject>
#include <QString>

#include "core/utils/scale_code.h"

#include <memory>
#include <optional>
#include <vector>

// The saved settings that the rest of the application acts on, one value for all of them:
// the counter, receipts and documents read them here and nowhere else. The settings
// feature's data layer publishes them whenever it loads or saves them (core never reads the
// settings model itself); until then the defaults below hold, the settings page's own.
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

    // The store as documents head it; empty texts and no logo are left out. An empty name is
    // the default's.
    QString storeName;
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

    // What a receipt shows: the shop's header and footer lines, the logo, VAT and cashier
    // when on, on a roll this wide; whether a sale prints its receipt by itself.
    QString receiptHeader;
    QString receiptFooter;
    bool receiptShowLogo = true;
    bool receiptShowTax = true;
    bool receiptShowCashier = true;
    int receiptWidthMm = 80;
    bool printAutomatically = false;

    bool operator==(const EffectiveSettingsValues&) const = default;
};

class EffectiveSettings : public QObject {
    Q_OBJECT
public:
    static EffectiveSettings& instance();
    // On the user-interface thread the reference follows every change. Elsewhere it is the
    // value published last, and stays as it is: documents written off the window's thread
    // read it.
    static const EffectiveSettingsValues& current();
    // The same settings as one value that never changes, safe to read from any thread
    // (documents are written and sales recorded off the user-interface thread).
    static std::shared_ptr<const EffectiveSettingsValues> snapshot();
    // The money decimals, safe to read from any thread.
    static int moneyDecimals();

    // Emits changed() when anything differs. On the user-interface thread.
    void set(EffectiveSettingsValues values);
    // As set(), from any thread: off the user-interface thread the values are handed to it
    // and take effect with its next turn.
    static void publish(EffectiveSettingsValues values);
    // The look as the settings page shows it, saved or not: it takes effect at once.
    void showAppearance(bool compactDensity, bool animationsEnabled, bool largeText);

Q_SIGNALS:
    void changed();
    // Only when the currency or its decimals change: money texts re-render.
    void moneyChanged();
    // Only when the date format, the clock or the zone change: date texts re-render.
    void datesChanged();

private:
    EffectiveSettingsValues values_;
};
