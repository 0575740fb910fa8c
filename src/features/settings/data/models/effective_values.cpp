#include "features/settings/data/models/effective_values.h"

#include "core/utils/scale_code.h"

EffectiveSettingsValues effectiveValuesOf(const SettingsModel& saved, const AppearanceSettings& appearance) {
    EffectiveSettingsValues v;
    v.currencyCode = saved.currencyTax.currency;
    v.currencySymbol = saved.currencyTax.currencySymbol;
    v.decimalPlaces = saved.currencyTax.decimalPrecision;
    v.taxEnabled = saved.currencyTax.taxEnabled;
    v.taxPercent = saved.currencyTax.taxPercent;
    v.pricesIncludeTax = saved.currencyTax.pricesIncludeTax;
    v.dateFormat = saved.general.dateFormat;
    v.timeFormat = saved.general.timeFormat;
    v.timeZone = saved.general.timezone;
    const InventorySettings& inventory = saved.inventory;
    v.lowStockThreshold = inventory.lowStockThreshold;
    v.criticalStockThreshold = inventory.criticalStockThreshold;
    v.allowNegativeStock = inventory.allowNegativeStock;
    v.autoSku = inventory.autoSku;
    v.requireBarcode = inventory.requireBarcode;
    v.defaultUnitId = inventory.defaultUnitId;
    v.enableStockAlerts = inventory.enableStockAlerts;
    v.scalePatterns = ScaleCode::fromText(inventory.scalePatterns);
    v.rememberLogin = saved.security.rememberLogin;
    v.sessionTimeoutMinutes = saved.security.sessionTimeoutMinutes;
    v.saleNeedsOpenShift = saved.security.saleNeedsOpenShift;
    v.blindCount = saved.security.blindCount;
    const NotificationSettings& notifications = saved.notifications;
    v.desktopNotifications = notifications.desktopNotifications;
    v.lowStockAlerts = notifications.lowStockAlerts;
    v.backupReminder = notifications.backupReminder;
    v.soundEnabled = notifications.soundEnabled;
    v.compactDensity = appearance.compactDensity;
    v.animationsEnabled = appearance.animationsEnabled;
    v.largeText = appearance.largeText;
    v.storeAddress = saved.storeInfo.address;
    v.storePhone = saved.storeInfo.phone;
    v.storeTaxNumber = saved.storeInfo.taxNumber;
    v.logoPath = saved.storeInfo.logoPath;
    v.issueTaxInvoices = saved.currencyTax.issueTaxInvoices;
    v.sellerNameArabic = saved.currencyTax.sellerNameArabic;
    v.sellerNameEnglish = saved.currencyTax.sellerNameEnglish;
    v.vatNumber = saved.currencyTax.vatNumber;
    v.sellerAddress = saved.currencyTax.sellerAddress;
    v.etaRin = saved.currencyTax.etaRin;
    v.etaBranchCode = saved.currencyTax.etaBranchCode;
    const ReceiptSettings& receipt = saved.receipt;
    v.receiptPrinter = receipt.printer;
    v.printerHost = receipt.printerHost;
    v.printerPort = receipt.printerPort;
    v.printerDevice = receipt.printerDevice;
    v.printerWidthDots = receipt.printerWidthDots;
    v.cashDrawer = receipt.cashDrawer;
    return v;
}
